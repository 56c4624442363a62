#!/usr/bin/env bash
# Builds Vellorin and runs every test: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, the fuzzers for a short while, then the
# further suites in scripts/ci.d/ (each a script of its own). Every build
# folder is its own (build-test, build-asan, ...): the README's build/ is
# never touched. Needs root only through scripts/install-deps.sh --tests.
#
# Stops at the first step that fails. Its last line is the verdict: every
# step passed, or the step that failed and the tests it names as failed.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every core unless VELLORIN_JOBS says otherwise (for a shared machine).
jobs=${VELLORIN_JOBS:-$(nproc)}
export VELLORIN_JOBS=$jobs
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The window that scripts/ci.d/gui-xvfb.sh starts, and its close-box helper:
# the normal build's.
export VELLORIN_BIN=$PWD/build-test/app/vellorin
export VELLORIN_CLOSE_WINDOW=$PWD/build-test/tools/vellorin-close-window

# The run's own scratch folder, removed at the end: the steps' output, and
# the caches that the suites' tools (fontconfig, openbox) would otherwise
# keep in the user's home.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellorin-test.XXXXXX")
export XDG_CACHE_HOME=$scratch/cache
# What a suite could not do on this machine, a line each: named in the
# verdict, so that a skip never reads as a pass.
export VELLORIN_SKIPS=$scratch/skips
: >"$VELLORIN_SKIPS"
log=$scratch/step.log
step=
steps=0

# The names of the failed tests in a step's output: CTest's list of them
# when it printed one, else GoogleTest's "[  FAILED  ] Suite.Name" lines.
failed_tests() {
  local names
  names=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \(.*\) ([^()]*)$/\1/p' "$1")
  [ -n "$names" ] || names=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$1" | grep -v '^[0-9]' || true)
  printf '%s\n' "$names" | awk 'NF && !seen[$0]++' | paste -sd '|' | sed 's/|/, /g'
}

verdict() {
  local status=$? failed skipped
  trap - EXIT
  skipped=$(paste -sd '|' "$VELLORIN_SKIPS" 2>/dev/null | sed 's/|/; /g' || true)
  if [ "$status" -eq 0 ]; then
    echo "test.sh: PASSED: all $steps steps${skipped:+; skipped: $skipped}"
  else
    failed=$(failed_tests "$log" 2>/dev/null || true)
    echo "test.sh: FAILED at step $steps, \"$step\" (status $status)${failed:+; failed tests: $failed}"
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap verdict EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# run STEP COMMAND...: one step, its output shown and kept for the verdict.
run() {
  step=$1
  steps=$((steps + 1))
  shift
  echo "== $step"
  "$@" 2>&1 | tee "$log"
}

# build FOLDER CMAKE-OPTIONS...: configures and builds FOLDER, then runs its
# tests through CTest.
build() {
  local folder=$1
  shift
  run "$folder: configure" cmake -S . -B "$folder" -G Ninja "$@"
  run "$folder: build" cmake --build "$folder" -j "$jobs"
  run "$folder: tests" ctest --test-dir "$folder" --output-on-failure -j "$jobs"
}

build build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_WERROR=ON
build build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLORIN_SANITIZE=ON -DVELLORIN_WERROR=ON

# The walker's read-ahead threads, the window's run on its own thread and
# the music tags read on several threads at once under ThreadSanitizer.
run "build-tsan: configure" cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELLORIN_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
run "build-tsan: build" cmake --build build-tsan -j "$jobs" --target engine_tests cli_tests window_core_tests \
  audio_tags_tests
for tests in engine/engine_tests cli/cli_tests ui/window_core_tests platform/audio_tags_tests; do
  run "build-tsan: $tests" env TSAN_OPTIONS=halt_on_error=1 "build-tsan/$tests" --gtest_brief=1
done

# The fuzzers, built with clang, each for a short while. TagLib is compiled
# from its sources there, instrumented as the fuzzers are, so that the tag
# fuzzer sees into it; each fuzzer starts from fuzz/seeds-NAME where there is
# one (without its "_fuzz"), from fuzz/seeds otherwise.
run "build-fuzz: configure" env CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_FUZZ=ON -DVELLORIN_BUILD_GUI=OFF \
  -DVELLORIN_WITH_QT=OFF -DBUILD_TESTING=OFF -DVELLORIN_TAGLIB_FROM_SOURCE=ON \
  -DVELLORIN_TAGLIB_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined
run "build-fuzz: build" cmake --build build-fuzz -j "$jobs" --target parse_fuzz mask_fuzz template_fuzz tags_fuzz
fuzz() {
  local seeds=fuzz/seeds
  [ -d "fuzz/seeds-${1%_fuzz}" ] && seeds="fuzz/seeds-${1%_fuzz}"
  mkdir -p "build-fuzz/corpus-$1"
  "build-fuzz/fuzz/$1" -max_total_time="${FUZZ_SECONDS:-20}" -print_final_stats=1 \
    "build-fuzz/corpus-$1" "$seeds" 2>&1 | tail -n 5
}
for fuzzer in parse_fuzz mask_fuzz template_fuzz tags_fuzz; do
  run "fuzzer $fuzzer" fuzz "$fuzzer"
done

for suite in scripts/ci.d/*.sh; do
  [ -e "$suite" ] || continue
  run "$suite" bash "$suite"
done
