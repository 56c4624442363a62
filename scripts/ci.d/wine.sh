#!/usr/bin/env bash
# The Windows builds: cross-compiles the 64-bit (x86_64) and the 32-bit (i686)
# targets with MinGW-w64 and runs their tests under Wine through CTest.
#
# Installs nothing (scripts/install-deps.sh does). Run from anywhere; the
# build folders are build-win64/ and build-win32/ in the source tree, the Wine
# prefix lives in build-win64/wine-prefix/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# Every core unless VELLORIN_JOBS says otherwise (for a shared machine).
jobs=${VELLORIN_JOBS:-$(nproc)}

for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix wine wineserver; do
  command -v "$tool" >/dev/null || { echo "wine.sh: $tool is missing (run scripts/install-deps.sh)" >&2; exit 1; }
done
# 32-bit Windows programs need Debian's wine32 (i386 multiarch).
[ -x /usr/lib/wine/wine ] || { echo "wine.sh: 32-bit Wine is missing (run scripts/install-deps.sh)" >&2; exit 1; }

# The program's users run a Russian Windows: ANSI code page 1251, Russian
# regional settings. Wine takes both from the locale.
export LC_ALL=ru_RU.UTF-8
export WINEDEBUG=-all
export WINEPREFIX=$root/build-win64/wine-prefix
# No Mono or Gecko installer during the prefix's creation.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
log=$root/build-win64/wine.log
: >"$log"
# Wine's own output goes to the log, shown only when a step fails.
quiet() { "$@" </dev/null >>"$log" 2>&1 || { cat "$log" >&2; return 1; }; }

# A server that outlives every test, started here and not inside CTest: the
# helper processes it starts must not hold any test's output pipes. Its own
# output goes to the log for the same reason.
start=$(date +%s)
quiet wineserver -p
trap 'wineserver -k </dev/null >>"$log" 2>&1 || true' EXIT
quiet wineboot --init
# A crashing test exits instead of waiting for a dialog nobody can close.
quiet wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
echo "wine prefix ready in $(($(date +%s) - start)) s"

configure() {  # build folder, toolchain
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_WERROR=ON \
    -DVELLORIN_WITH_QT=OFF -DVELLORIN_BUILD_GUI=OFF
  cmake --build "$1" -j "$jobs"
}

configure build-win64 mingw-w64-x86_64
ctest --test-dir build-win64 --output-on-failure -j "$jobs" --timeout 300

# The program itself on a Russian-named tree: Cyrillic arguments reach it
# intact, the index is written in CP1251 with backslashes, and characters
# CP1251 lacks become "?" (one file a folder: the listing order is the file
# system's).
tree=$(mktemp -d "${TMPDIR:-/tmp}/vellorin-wine-tree.XXXXXX")
trap 'rm -rf "$tree"; wineserver -k </dev/null >>"$log" 2>&1 || true' EXIT
mkdir -p "$tree/Музыка/Рок"
printf abc >"$tree/Музыка/日本 café.mp3"
printf 12345 >"$tree/Музыка/Рок/Соло.mp3"
printf '%%1\n%%0\n%%9 %%8' >"$tree/template.txt"
winpath() { echo "Z:${1//\//\\}"; }
cmake/wine-emulator.sh build-win64/cli/vellorin-cli.exe -q -r -m '*.mp3' -t "$(winpath "$tree/template.txt")" \
  "$(winpath "$tree/Музыка")"
printf 'Музыка\r\n?? caf?.mp3\r\nРок\\Соло.mp3\r\n2 8 байт\r\n' | iconv -f UTF-8 -t CP1251 >"$tree/expected.txt"
cmp "$tree/expected.txt" "$tree/Музыка/(index) Музыка.txt"
echo "wine.sh: vellorin-cli.exe wrote the CP1251 index as expected"

configure build-win32 mingw-w64-i686
ctest --test-dir build-win32 --output-on-failure -j "$jobs" --timeout 300
