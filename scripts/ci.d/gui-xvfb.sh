#!/usr/bin/env bash
# End to end under a real X server: starts `vellorin FOLDER` as a user would,
# presses Enter (OK), answers the summary box with Enter, and checks the index
# file and the exit status. Starts its own Xvfb and leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${VELLORIN_BIN:-build/app/vellorin}
if [ ! -x "$bin" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target vellorin
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "gui-xvfb: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

# A display number nobody uses.
display=
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display#:}" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The user's own folders, empty: first start, nothing stored.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then export LC_ALL=ru_RU.UTF-8; else export LC_ALL=C.UTF-8; fi

# Quotes and blanks inside the name; none at its end, where the command line's
# enclosing quote would be taken off.
name="Музыка \"и\" 'кино'"
folder="$work/$name"
mkdir -p "$folder/Альбом"
: >"$folder/Песня.mp3"
: >"$folder/clip.avi"
: >"$folder/Альбом/deep.mp3"

"$bin" "$folder" >"$work/app.log" 2>&1 &
app_pid=$!

# Waits for a window whose name matches $1 and gives it the keyboard focus.
focus_window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "vellorin ended early: $(cat "$work/app.log")"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window named like '$1'"
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  sleep 0.2
}

focus_window ' - Vellorin$'
xdotool key Return
focus_window '^Vellorin$'
xdotool key Return

for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "vellorin did not end after the summary"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "vellorin ended with status $status: $(cat "$work/app.log")"

index="$folder/(index) $name.txt"
[ -f "$index" ] || fail "no index file: $(ls "$folder")"
# Files by mask "*.*" without the subfolders: the two files in listing
# order, each line ending in CR LF.
printf 'Индекс для "%s":\r\nclip.avi\r\nПесня.mp3\r\n' "$name" >"$work/expected"
head -c "$(stat -c %s "$work/expected")" "$index" | cmp -s - "$work/expected" ||
  fail "unexpected index file: $(od -c "$index" | head -20)"
grep -q 'deep.mp3' "$index" && fail "the subfolder was walked"
grep -q '^Mask0=\*\.\*' "$XDG_CONFIG_HOME/Vellorin/Vellorin.ini" ||
  fail "mask history not stored: $(cat "$XDG_CONFIG_HOME/Vellorin/Vellorin.ini" 2>&1)"
echo "gui-xvfb: index written through the window under $display:"
sed "s/\r$/ [CR]/" "$index" | head -n 8
echo "1 passed, 0 failed"
