#!/usr/bin/env bash
# End to end under a real X server: starts `vellorin FOLDER` as a user would,
# presses Enter (OK), answers the summary box with Enter, and checks the index
# file and the exit status. Then closes the window at random moments of runs
# over a big flat folder and a deep one, and checks after each that the
# program ended, wrote nothing, left no temporary file, kept the earlier index
# byte for byte and stored the options and the mask history; it prints the
# close-to-end times (the aim is 100 ms; they are figures, not limits: only a
# program that has not ended after CLOSE_LIMIT_MS, a hang, fails). Starts its
# own Xvfb and leaves nothing behind.
#   CLOSE_TRIES (default 4 per kind of run), CLOSE_LIMIT_MS (30000), FLAT_FILES
#   (300000), DEEP_LEVELS (1000), DEEP_FILES (300 in each)
set -euo pipefail
cd "$(dirname "$0")/../.."
# By default the test command's normal build, build-test/ (made here, as
# scripts/test.sh makes it, when the two programs are missing); never the
# README's build/.
bin=${VELLORIN_BIN:-build-test/app/vellorin}
close_window=${VELLORIN_CLOSE_WINDOW:-build-test/tools/vellorin-close-window}
if [ ! -x "$bin" ] || [ ! -x "$close_window" ]; then
  [ -f build-test/build.ninja ] ||
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_WERROR=ON >/dev/null
  cmake --build build-test -j "${VELLORIN_JOBS:-$(nproc)}" --target vellorin vellorin-close-window
fi
tries=${CLOSE_TRIES:-4}
flat_files=${FLAT_FILES:-300000}
deep_levels=${DEEP_LEVELS:-1000}
deep_files=${DEEP_FILES:-300}
# A hang's limit, not the aim: on a two-CPU machine a close late in the deep
# run (an index of some 300 MB) took up to about 300 ms, and a machine busy
# with other work takes longer still. The times are printed, with how many
# were within 100 ms.
close_limit_ms=${CLOSE_LIMIT_MS:-30000}
# How long a window may take to come up or a program to end before the step
# counts as hung, in tenths of a second: minutes, for a busy machine.
patience=1200

fail() {
  echo "gui-xvfb: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

source scripts/xvfb_session.sh
start_xvfb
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

# Waits for a window whose name matches $1, gives it the keyboard focus and
# leaves its id in $window.
focus_window() {
  window=
  for _ in $(seq "$patience"); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "vellorin ended early: $(cat "$work/app.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window named like '$1'"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 0.2
}

# reap: the status of the program that ended, in $status.
reap() {
  status=0
  wait "$app_pid" || status=$?
  app_pid=
}
# answer_summary: Enter on the summary box; the program must end then.
answer_summary() {
  focus_window '^Vellorin$'
  xdotool key Return
  for _ in $(seq "$patience"); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "vellorin did not end after the summary"
  reap
}

focus_window ' - Vellorin$'
xdotool key Return
answer_summary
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
echo "gui-xvfb: index written through the window under $DISPLAY:"
sed "s/\r$/ [CR]/" "$index" | head -n 8

# The close box of the main window while the summary box is up: the box is
# modal, so the window stays and so does the box, which still answers; the
# program then ends as after any summary (nothing lingers without a window).
rm -f "$index"
"$bin" "$folder" >"$work/app.log" 2>&1 &
app_pid=$!
focus_window ' - Vellorin$'
main=$window
xdotool key Return
focus_window '^Vellorin$'
if "$close_window" "$main" "$app_pid" 1000 >/dev/null 2>&1; then
  fail "the main window's close under the summary box ended the program"
fi
xdotool search --onlyvisible --name ' - Vellorin$' >/dev/null 2>&1 ||
  fail "the main window went away under the summary box"
focus_window '^Vellorin$'
started=$(date +%s%3N)
xdotool key Return
while kill -0 "$app_pid" 2>/dev/null && [ $(($(date +%s%3N) - started)) -lt "$close_limit_ms" ]; do sleep 0.01; done
ended_ms=$(($(date +%s%3N) - started))
kill -0 "$app_pid" 2>/dev/null && fail "vellorin did not end within $close_limit_ms ms of the summary's answer"
reap
[ "$status" -eq 0 ] || fail "vellorin ended with status $status after the refused close"
echo "gui-xvfb: a close of the main window under the summary box was refused;" \
  "Enter on the box then ended the program in $ended_ms ms"

# --- The close box at random moments of a run. ---
flat=$work/flat
mkdir -p "$flat"
(cd "$flat" && seq -f 'f%06g.mp3' "$flat_files" | xargs touch)
deep=$work/deep
path=$deep
for level in $(seq "$deep_levels"); do
  path=$path/d
  mkdir -p "$path"
  (cd "$path" && seq -f "x$level-%g.mp3" "$deep_files" | xargs touch)
done

now_ms() { date +%s%3N; }
# start FOLDER KEYS...: starts vellorin on FOLDER, waits for its window
# (its id in $window) and types KEYS there; the last one starts the run.
start() {
  local folder=$1
  shift
  "$bin" "$folder" >"$work/app.log" 2>&1 &
  app_pid=$!
  focus_window ' - Vellorin$'
  xdotool key --window "$window" "$@"
}

ini=$XDG_CONFIG_HOME/Vellorin/Vellorin.ini
close_ms=()
# tree NAME FOLDER LISTED KEYS...: two runs to the summary (the shorter sets
# the moments; the index must list LISTED, a pattern), then $tries runs closed
# at random moments of the walk.
tree() {
  local name=$1 folder=$2 listed=$3
  shift 3
  local index="$folder/(index) $(basename "$folder").txt"
  local run_ms= round started summary elapsed
  for round in 1 2; do
    rm -f "$index"
    start "$folder" "$@"
    started=$(now_ms)
    summary=
    while [ -z "$summary" ]; do
      summary=$(xdotool search --onlyvisible --name '^Vellorin$' 2>/dev/null | head -n1 || true)
      [ $(($(now_ms) - started)) -lt $((patience * 1000)) ] || fail "$name: no summary"
    done
    elapsed=$(($(now_ms) - started))
    [ -z "$run_ms" ] || [ "$elapsed" -lt "$run_ms" ] && run_ms=$elapsed
    answer_summary
    [ -f "$index" ] || fail "$name: the full run wrote no index"
    grep -q -- "$listed" "$index" || fail "$name: the index does not list $listed"
  done
  local try=0 late=0 delay_ms ms
  while [ "$try" -lt "$tries" ]; do
    printf 'earlier index of %s, try %d\r\n\xff\r\n' "$name" "$try" >"$index"
    cp "$index" "$work/old-index"
    ls -A "$folder" >"$work/before"
    rm -f "$ini"
    # Within the first half of the shortest full run: during the walk, with
    # the index streamed to its temporary file. Not later: the file's final
    # flush to the disk cannot be cut short, and the summary box blocks the
    # window as every modal box does.
    delay_ms=$((RANDOM % (run_ms / 2 + 1)))
    start "$folder" "$@"
    sleep "$(awk -v m="$delay_ms" 'BEGIN { print m / 1000 }')"
    if ! ms=$("$close_window" "$window" "$app_pid" "$close_limit_ms"); then
      # Where it is, for the failure below.
      if command -v gdb >/dev/null && kill -0 "$app_pid" 2>/dev/null; then
        gdb -p "$app_pid" -batch -ex 'thread apply all bt 12' >"$work/stacks" 2>&1 || true
      fi
      # Too late when the run has ended and its summary box is up: answer
      # it, and try another moment.
      summary=$(xdotool search --onlyvisible --name '^Vellorin$' 2>/dev/null | head -n1 || true)
      [ -n "$summary" ] && [ "$late" -lt "$tries" ] ||
        fail "$name, try $((try + 1)) (closed $delay_ms ms into the run): vellorin did not end" \
          "within $close_limit_ms ms; its windows:" \
          "$(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | xargs)" \
          "$(sed -n '/^Thread 1 /,$p' "$work/stacks" 2>/dev/null | grep '^#' | cut -c1-150 | head -24)"
      late=$((late + 1))
      echo "gui-xvfb: $name: closed $delay_ms ms into the run, after its end; once more"
      answer_summary
      continue
    fi
    try=$((try + 1))
    close_ms+=("$ms")
    reap
    [ "$status" -eq 0 ] || fail "$name, try $try: status $status: $(cat "$work/app.log")"
    cmp -s "$index" "$work/old-index" ||
      fail "$name, try $try (closed $delay_ms ms into the run): the earlier index changed"
    ls -A "$folder" | cmp -s - "$work/before" ||
      fail "$name, try $try: the folder changed: $(ls -A "$folder" | diff "$work/before" - | head)"
    grep -q '^Mask0=' "$ini" && grep -q '^AskOverwrite=' "$ini" && grep -q '^Template=' "$ini" ||
      fail "$name, try $try: options or mask history not stored: $(cat "$ini" 2>&1)"
    echo "gui-xvfb: $name, try $try: closed $delay_ms ms into a $run_ms ms run, ended $ms ms later"
  done
}
# Folders only (Tab to the option group, Down), then Enter: OK.
tree "flat folder of $flat_files files, folders only" "$flat" 'Общий размер' \
  Tab Tab Tab Tab Tab Tab Down Return
tree "flat folder of $flat_files files, every file" "$flat" '^f000001\.mp3' Return
# Subfolders walked (Tab, Tab, Space on the check box), then Enter.
tree "$deep_levels folders deep, $deep_files files in each" "$deep" "x$deep_levels-1\\.mp3" \
  Tab Tab space Return
within=$(printf '%s\n' "${close_ms[@]}" | awk '$1 <= 100' | wc -l)
echo "gui-xvfb: close box to the end of the program, ms: $(printf '%s\n' "${close_ms[@]}" | sort -n | xargs)" \
  "($within of ${#close_ms[@]} within 100 ms)"
echo "$((2 + 3 * tries)) passed, 0 failed"
