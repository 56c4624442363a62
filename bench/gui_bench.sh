#!/usr/bin/env bash
# The main window's full run against vellorin-cli on the same tree:
#   bench/gui_bench.sh ROOT [ROUNDS]      (ROUNDS defaults to 7)
#
#   vellorin-cli -r -q -m '*.mp3' ROOT
#   vellorin-gui-bench ROOT     (frmMain, mask "*.mp3", recursion, OK, summary answered)
#
# Both are release builds of this checkout (build-guibench/), run on Qt's
# offscreen platform with LC_ALL=C.UTF-8 and an empty configuration folder,
# so both take the default options. After one untimed run of each (warms the
# cache and checks that both wrote the same index, the line with the time of
# writing left out), ROUNDS rounds run both, the order swapped every round;
# each run is timed from spawn to exit, and the window also reports the time
# from OK to its summary box. The index is deleted after every run. Target:
# the run started with OK (OK to the summary) takes at most 1.05 times the
# CLI's spawn to exit, as the median of the per-round ratios; the ratio of the
# window's whole process (Qt's start-up included) is printed beside it.
# Builds with JOBS (4) jobs.
# Create the tree with
#   python3 bench/gen_tree.py ROOT --files 200000 --folders 10000
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:?usage: bench/gui_bench.sh ROOT [ROUNDS]}
rounds=${2:-7}
target=1.05
build=build-guibench

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-4}" --target vellorin-cli vellorin-gui-bench >/dev/null
cli=$build/cli/vellorin-cli
gui=$build/tools/vellorin-gui-bench

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
index="$root/(index) $(basename "$root").txt"
rm -f "$index"

now() { date +%s.%N; }
# run NAME: one run; appends its wall seconds to $scratch/NAME (and the
# window's OK-to-end milliseconds to $scratch/gui-ok); keeps the index in
# $scratch/NAME.index.
run() {
  local start end
  start=$(now)
  if [ "$1" = cli ]; then
    "$cli" -r -q -m '*.mp3' "$root" </dev/null >/dev/null
  else
    "$gui" "$root" </dev/null >"$scratch/ok-ms" 2>/dev/null
  fi
  end=$(now)
  awk -v a="$end" -v b="$start" 'BEGIN { printf "%.6f\n", a - b }' >>"$scratch/$1"
  [ "$1" = gui ] && cat "$scratch/ok-ms" >>"$scratch/gui-ok"
  mv "$index" "$scratch/$1.index"
}

run cli
run gui
grep -av '^Индекс создан' "$scratch/cli.index" >"$scratch/cli.same"
grep -av '^Индекс создан' "$scratch/gui.index" >"$scratch/gui.same"
if ! cmp -s "$scratch/cli.same" "$scratch/gui.same"; then
  echo "FAIL  same work: the window's index differs from the CLI's" >&2
  exit 1
fi
entries=$(($(wc -l <"$scratch/cli.index") - 6))
files=$(find "$root" -type f | wc -l)
rm -f "$scratch/cli" "$scratch/gui" "$scratch/gui-ok"

for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then run cli; run gui; else run gui; run cli; fi
done

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
paste "$scratch/gui" "$scratch/cli" | awk '{ print $1 / $2 }' >"$scratch/ratio"
paste "$scratch/gui-ok" "$scratch/cli" | awk '{ print $1 / 1000 / $2 }' >"$scratch/ok-ratio"
cli_median=$(median "$scratch/cli")
gui_median=$(median "$scratch/gui")
ok_median=$(median "$scratch/gui-ok")
ratio=$(median "$scratch/ratio")
ok_ratio=$(median "$scratch/ok-ratio")
printf 'tree: %s, %s files (%s listed), nproc %s, %s rounds\n' "$root" "$files" "$entries" "$(nproc)" "$rounds"
printf 'vellorin-cli -q  median %.3f s  (fastest %.3f, slowest %.3f)\n' "$cli_median" \
  "$(sort -g "$scratch/cli" | head -1)" "$(sort -g "$scratch/cli" | tail -1)"
printf 'window run       median %.3f s  (fastest %.3f, slowest %.3f); OK to summary %.3f s\n' \
  "$gui_median" "$(sort -g "$scratch/gui" | head -1)" "$(sort -g "$scratch/gui" | tail -1)" \
  "$(awk -v m="$ok_median" 'BEGIN { print m / 1000 }')"
printf 'ratio run from OK / cli (median of rounds) %.3f, target <= %s\n' "$ok_ratio" "$target"
printf 'ratio whole window process / cli (median of rounds) %.3f\n' "$ratio"
printf 'run from OK over the CLI per file of the tree: %.3f us\n' \
  "$(awk -v g="$ok_median" -v c="$cli_median" -v n="$files" 'BEGIN { print (g / 1000 - c) * 1e6 / n }')"
if awk -v r="$ok_ratio" -v t="$target" 'BEGIN { exit !(r <= t) }'; then echo PASS; else echo FAIL; fi
