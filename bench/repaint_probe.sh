#!/usr/bin/env bash
# Repaint after an expose while the window runs an index, under Xvfb:
#   bench/repaint_probe.sh ROOT
# Starts build/app/vellorin ROOT (subfolders walked, mask "*.*") on its own
# Xvfb, starts vellorin-repaint-probe on the window's folder icon, presses OK,
# and answers the summary box; the probe samples every 20 ms from before OK
# to the end of the program. Prints the samples' percentiles, the largest and
# when it came. Target: every sample under 50 ms.
# Create the tree with
#   python3 bench/gen_tree.py ROOT --files 1000000
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:?usage: bench/repaint_probe.sh ROOT}
build=${BUILD:-build}
cmake --build "$build" -j "${JOBS:-4}" --target vellorin vellorin-repaint-probe >/dev/null
bin=$build/app/vellorin
probe=$build/tools/vellorin-repaint-probe

fail() {
  echo "repaint_probe: $*" >&2
  exit 1
}
source scripts/xvfb_session.sh
start_xvfb
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
index="$root/(index) $(basename "$root").txt"
rm -f "$index"

find_window() {
  local id=
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}
"$bin" "$root" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(find_window ' - Vellorin$')
[ -n "$window" ] || fail "no window: $(cat "$work/app.log")"
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --window "$window" Tab Tab space
sleep 0.2
# The folder icon, at (120, 120) twips, 240 twips wide: inside it at any scale.
"$probe" "$window" 10 10 12 12 600 >"$work/samples" &
probe_pid=$!
sleep 0.3
started=$(date +%s%3N)
xdotool key --window "$window" Return
summary=$(find_window '^Vellorin$')
run_ms=$(($(date +%s%3N) - started))
sleep 0.3
xdotool windowfocus --sync "$summary" && xdotool key Return
wait "$app_pid" || true
app_pid=
wait "$probe_pid" || true
rm -f "$index"
grep -v '^samples' "$work/samples" | sort -k2 -g | awk -v run="$run_ms" '
  { v[NR] = $2; t[NR] = $1 }
  END {
    printf "run to the summary about %d ms; %d samples\n", run, NR
    printf "repaint ms: median %.2f, 90%% %.2f, 99%% %.2f, largest %.2f (at %.0f ms of the probe)\n",
      v[int(NR * 0.5) + 1], v[int(NR * 0.9) + 1], v[int(NR * 0.99) + 1], v[NR], t[NR]
    if (v[NR] < 50) print "PASS: every sample under 50 ms"; else print "FAIL: a sample of 50 ms or more"
  }'
