#!/usr/bin/env bash
# Builds Vellorin and runs every test: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, the fuzzers for a short while, then the
# further suites in scripts/ci.d/ (each a script of its own). Every build
# folder is its own (build-test, build-asan, ...): the README's build/ is
# never touched. Needs root only through scripts/install-deps.sh --tests.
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

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLORIN_SANITIZE=ON -DVELLORIN_WERROR=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The walker's read-ahead threads and the window's run on its own thread
# under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLORIN_BUILD_GUI=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target engine_tests cli_tests window_core_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/engine/engine_tests --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 build-tsan/cli/cli_tests --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 build-tsan/ui/window_core_tests --gtest_brief=1

# The fuzzers, built with clang, each for a short while.
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_FUZZ=ON \
  -DVELLORIN_BUILD_GUI=OFF -DVELLORIN_WITH_QT=OFF -DBUILD_TESTING=OFF
cmake --build build-fuzz -j "$jobs" --target parse_fuzz mask_fuzz
for fuzzer in parse_fuzz mask_fuzz; do
  mkdir -p "build-fuzz/corpus-$fuzzer"
  "build-fuzz/fuzz/$fuzzer" -max_total_time="${FUZZ_SECONDS:-20}" -print_final_stats=1 \
    "build-fuzz/corpus-$fuzzer" fuzz/seeds 2>&1 | tail -n 5
done

for suite in scripts/ci.d/*.sh; do
  [ -e "$suite" ] || continue
  echo "== $suite"
  bash "$suite"
done
