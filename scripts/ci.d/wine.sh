#!/usr/bin/env bash
# The Windows builds: cross-compiles the 64-bit (x86_64) and the 32-bit (i686)
# programs with MinGW-w64 (the toolchain file is all the configuration they
# need), runs their tests under Wine through CTest, and proves each build end
# to end as a user would meet it:
#   1. its installer (`--target msi`) installs it per user with msiexec /qn;
#   2. the installed vellorin.exe starts with a Cyrillic folder in quotes, as
#      Explorer starts it, and keys typed into its window (mask, recursion,
#      Enter) write the index, byte for byte the expected CP1251 file; Enter
#      closes the summary; the mask is in the registry; the installed
#      vellorin-cli.exe writes the same index with the template stored there;
#      Alt+F4 on the main window under the summary or the overwrite question
#      ends the program (the time it took is printed);
#   3. the options window, opened with its button, creates the menu entry of
#      folders and of drives, with the installed path and its icon, and
#      removes both again;
#   4. msiexec /x uninstalls it, takes both entries and leaves the settings.
# On a host whose kernel runs no 32-bit program (or with VELLORIN_NO_32BIT=1,
# which makes any host behave so), the 64-bit programs start through Wine's
# 64-bit loader, and the 32-bit build is built and its installer made,
# checked and installed over the 64-bit one, but none of its programs runs;
# the skip is printed, and named in $VELLORIN_SKIPS (a file) when that is set.
# Everything runs under Xvfb with openbox (Wine's windows take keys only with
# a window manager) in a Russian locale: ANSI code page 1251.
#
# Installs nothing (scripts/install-deps.sh does). Run from anywhere; the
# build folders are build-win64/ and build-win32/ in the source tree, the Wine
# prefix lives in build-win64/wine-prefix/. With VELLORIN_SCREENSHOTS=DIR the
# two windows of the 64-bit build are saved there as windows-main.png and
# windows-options.png (needs ImageMagick's import).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# Every core unless VELLORIN_JOBS says otherwise (for a shared machine).
jobs=${VELLORIN_JOBS:-$(nproc)}

for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix wine wineserver wixl msiinfo \
  icotool rsvg-convert Xvfb openbox xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "wine.sh: $tool is missing (run scripts/install-deps.sh)" >&2; exit 1; }
done
# 32-bit Windows programs need Debian's wine32 (i386 multiarch).
[ -x /usr/lib/wine/wine ] || { echo "wine.sh: 32-bit Wine is missing (run scripts/install-deps.sh)" >&2; exit 1; }
# Debian's `wine` starts every program through the 32-bit loader once wine32
# is installed, and a kernel without 32-bit support cannot execute that
# loader ("Exec format error").
win32_runs=1
if [ "${VELLORIN_NO_32BIT:-0}" = 1 ] || ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  win32_runs=0
fi
win32_skip="32-bit Windows programs cannot run on this machine: built and packaged, not run"
shots=${VELLORIN_SCREENSHOTS:-}
if [ -n "$shots" ]; then
  command -v import >/dev/null || { echo "wine.sh: screenshots need ImageMagick's import" >&2; exit 1; }
  mkdir -p "$shots"
  shots=$(cd "$shots" && pwd)
fi

# The program's users run a Russian Windows: ANSI code page 1251, Russian
# regional settings. Wine takes both from the locale.
export LC_ALL=ru_RU.UTF-8
locale -a 2>/dev/null | grep -qx 'ru_RU\.utf8' ||
  { echo "wine.sh: the locale ru_RU.UTF-8 is not generated (Debian's locales-all has it)" >&2; exit 1; }
export WINEDEBUG=-all
export WINEPREFIX=$root/build-win64/wine-prefix
# No Mono or Gecko installer during the prefix's creation, and no menu
# entries of the installed programs on this machine's own desktop.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$WINEPREFIX"
log=$root/build-win64/wine.log
: >"$log"
# Wine's own output goes to the log, shown only when a step fails. A busy
# machine's Wine now and then does not start a program at all ("ShellExecuteEx
# failed"): only that is tried again, after a pause that grows.
quiet() {
  local attempt
  for attempt in 1 2 3 4 5; do
    "$@" </dev/null >"$log.step" 2>&1 && { cat "$log.step" >>"$log"; return 0; }
    cat "$log.step" >>"$log"
    [ "$attempt" -lt 5 ] && grep -aq 'ShellExecuteEx' "$log.step" || break
    sleep "$attempt"
  done
  cat "$log" >&2
  return 1
}

fail() {
  echo "wine.sh: $*" >&2
  exit 1
}
openbox_pid=
# On exit, before the X server ends: Wine's server and the window manager.
session_cleanup() {
  wineserver -k </dev/null >>"$log" 2>&1 || true
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
}
# $work, removed at the end, and a display of our own.
source scripts/xvfb_session.sh
# Wine makes its server's folder (wine-XXXXXX) in TMPDIR and leaves it there
# when the server ends: this run's goes with $work.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
if [ "$win32_runs" = 0 ]; then
  # `wine`, and `wine-stable` that Wine's own commands (wineboot, ...) call,
  # through the 64-bit loader, for this script and the tests CTest starts.
  mkdir -p "$work/wine64-bin"
  for name in wine wine-stable; do
    printf '#!/bin/sh\nWINELOADER=/usr/lib/wine/wine64 exec /usr/lib/wine/wine64 "$@"\n' \
      >"$work/wine64-bin/$name"
    chmod +x "$work/wine64-bin/$name"
  done
  export PATH=$work/wine64-bin:$PATH
  echo "wine.sh: $win32_skip"
fi
start_xvfb
openbox --sm-disable </dev/null >>"$log" 2>&1 &
openbox_pid=$!

# A server that outlives every test, started here and not inside CTest: the
# helper processes it starts must not hold any test's output pipes. Its own
# output goes to the log for the same reason.
start=$(date +%s)
quiet wineserver -p
quiet wineboot --init
# A crashing test exits instead of waiting for a dialog nobody can close.
quiet wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
# Windows' look where Wine's own differs: window frames drawn as Windows draws
# them (by Wine, not by the window manager), and Windows' colour for links
# (Wine's is light grey).
quiet wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f
quiet wine reg add 'HKCU\Control Panel\Colors' /v HotTrackingColor /d '0 102 204' /f
echo "wine prefix ready in $(($(date +%s) - start)) s"

configure() {  # build folder, toolchain
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORIN_WERROR=ON
  cmake --build "$1" -j "$jobs"
  cmake --build "$1" --target msi
}

winpath() { echo "Z:${1//\//\\}"; }
user_dir=$WINEPREFIX/drive_c/users/$(id -un)

# Waits for a shown window whose title matches the regular expression, other
# than the windows given after it (a message box has the main window's
# title), and activates it; its id.
window() {
  local pattern=$1 id
  shift
  # Minutes: only a hang takes that long, a busy machine starts Wine slowly.
  for _ in $(seq 900); do
    for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
      case " $* " in *" $id "*) continue ;; esac
      xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
      echo "$id"
      return 0
    done
    sleep 0.2
  done
  echo "wine.sh: no window \"$pattern\"" >&2
  return 1
}
keys() { xdotool key --delay 100 "$@"; sleep 0.5; }
# Waits for the program started in the background to end; its exit status.
finish() {
  local pid=$1
  for _ in $(seq 3000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "wine.sh: the program did not end" >&2
    kill "$pid"
    return 1
  fi
  wait "$pid"
}
# `wine reg` is the 32-bit reg.exe, which sees the 32-bit programs' view of
# HKLM\Software; $view (/reg:64 or /reg:32) picks the installed build's.
registry_value() {  # key, value name ("" for the default): the value's data, or fails
  local out
  if [ -z "$2" ]; then
    out=$(wine reg query "$1" /ve $view 2>/dev/null)
  else
    out=$(wine reg query "$1" /v "$2" $view 2>/dev/null)
  fi
  # reg writes its texts in the console's code page, not UTF-8: bytes for sed.
  printf '%s\n' "$out" | tr -d '\r' | LC_ALL=C sed -n 's/^ *[^ ].*REG_SZ *//p' | head -n 1
}

# The entry in the menu of folders and in that of drives' roots.
menu_keys=('HKCU\Software\Classes\Directory\shell\Vellorin' 'HKCU\Software\Classes\Drive\shell\Vellorin')
make_menu_entry() {  # the program's path: the entries as "Создать/обновить..." makes them
  local key
  for key in "${menu_keys[@]}"; do
    quiet wine reg add "$key" /ve /d 'Создать индекс' /f
    quiet wine reg add "$key" /v Icon /d "$1,0" /f
    quiet wine reg add "$key\command" /ve /d "\"$1\" \"%1\"" /f
  done
}
# Succeeds when any of the entries is in the registry (of the view given).
menu_entry_left() {
  local key
  for key in "${menu_keys[@]}"; do
    if wine reg query "$key" "$@" >/dev/null 2>&1; then return 0; fi
  done
  return 1
}

# Alt+F4 through openbox on the main window of the installed program while
# its summary box or overwrite question is up, as a user presses it; prints
# the time to the program's end (a figure, not a limit: a busy machine may
# take longer; only a program that does not end at all fails). With the main window activated
# (xdotool windowactivate) the window manager activates its box instead, so
# Alt+F4 closes the box: the program ends, and a declined question keeps the
# old index. With the keyboard focus forced onto the main window (xdotool
# windowfocus), the window, disabled under the box, offers the window manager
# no close (Wine's Motif hints for it lose the close function while it is
# disabled): the program and both windows stay, and the box, answered, ends
# it.
close_under_box() {  # folder (Windows), the same (Linux), summary|question, activate|focus
  local folder=$1 box=$3 how=$4 name=${2##*/} index pid main closed ended_ms
  index="$2/(index) $name.txt"
  if [ "$box" = question ]; then
    quiet wine reg add 'HKCU\Software\Vellorin\1.0' /v AskOverwrite /d 1 /f
    printf old >"$index"
  else
    rm -f "$index"
  fi
  wine "$program" "$folder" </dev/null >>"$log" 2>&1 &
  pid=$!
  main=$(window "^C:.*$name - Vellorin\$")
  keys Return
  window '^Vellorin$' "$main" >/dev/null
  xdotool "window$how" "$main" >/dev/null 2>&1 || true
  closed=$(date +%s%3N)
  xdotool key alt+F4
  if [ "$how" = focus ]; then
    sleep 1
    kill -0 "$pid" 2>/dev/null && xdotool search --onlyvisible --name '^Vellorin$' >/dev/null ||
      { echo "wine.sh: $arch: Alt+F4 on the disabled main window ended the program or its box" >&2; return 1; }
    window '^Vellorin$' "$main" >/dev/null
    closed=$(date +%s%3N)
    xdotool key Return
  fi
  finish "$pid"
  ended_ms=$(($(date +%s%3N) - closed))
  if [ "$box" = question ]; then
    [ "$(cat "$index")" = old ] || { echo "wine.sh: $arch: the declined question lost the old index" >&2; return 1; }
    quiet wine reg delete 'HKCU\Software\Vellorin\1.0' /v AskOverwrite /f
  fi
  rm -f "$index"
  echo "wine.sh: $arch: Alt+F4 on the main window under the $box box ($how) ended the program in $ended_ms ms$([ "$how" = focus ] && echo ' after the box was answered')"
}

# What an installer's database says before it is run.
check_installer() {  # the .msi, its architecture
  msiinfo suminfo "$1" | grep -qx 'Template: [A-Za-z0-9]*;1049' ||
    { echo "wine.sh: $2: the summary's language is not 1049" >&2; return 1; }
}

end_to_end() {  # build folder, installer architecture
  local build=$1 arch=$2
  local msi=$root/$build/vellorin-1.0.0-$arch.msi
  local apps=$user_dir/AppData/Local/Programs/Vellorin
  local shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vellorin.lnk"
  # The installed program as the Start menu and Explorer name it.
  local program="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Vellorin\\vellorin.exe"
  local product uninstall_key view=/reg:64
  [ "$arch" = x64 ] || view=/reg:32
  product=$(msiinfo export "$msi" Property | tr -d '\r' | awk '$1 == "ProductCode" { print $2 }')
  uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"

  # 1. The per-user installation.
  quiet wine msiexec /i "$(winpath "$msi")" /qn
  [ -f "$apps/vellorin.exe" ] && [ -f "$apps/vellorin-cli.exe" ] && [ -f "$shortcut" ] ||
    { echo "wine.sh: $arch: the installer left out a program or the shortcut" >&2; return 1; }
  [ "$(registry_value "$uninstall_key" DisplayName)" = Vellorin ] ||
    { echo "wine.sh: $arch: no uninstall entry" >&2; return 1; }
  [ "$(registry_value "$uninstall_key" InstallLocation)" = "${program%vellorin.exe}" ] ||
    { echo "wine.sh: $arch: the uninstall entry's InstallLocation is not the program's folder" >&2; return 1; }
  check_installer "$msi" "$arch"

  # 2. A run from the window. The template and the stored mask come from the
  # registry, as the options window would have stored them.
  # The folder on drive C:, as a user's would be.
  local tree=$WINEPREFIX/drive_c/$arch folder windows_folder="C:\\$arch\\Моя музыка"
  folder="$tree/Моя музыка"
  rm -rf "$tree"
  mkdir -p "$folder/Рок"
  printf abc >"$folder/Песня.mp3"
  printf 12345 >"$folder/Рок/Соло.mp3"
  printf 'skip' >"$folder/Обложка.jpg"
  local template
  template=$(printf '%%1\r\n%%0\r\n%%9 %%8' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
  # A UTF-16 file, in which reg takes hex(1) data as UTF-16 (in an ANSI file
  # it would widen each byte).
  {
    printf '\xff\xfe'
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vellorin\\1.0]\r\n"Template"=hex(1):%s,00,00\r\n"Mask0"=-\r\n' \
      "$template" | iconv -f UTF-8 -t UTF-16LE
  } >"$work/settings.reg"
  quiet wine reg import "$(winpath "$work/settings.reg")"
  # The program as Explorer starts it: its path, and the folder in quotes.
  wine "$program" "$windows_folder" </dev/null >>"$log" 2>&1 &
  local pid=$! main
  main=$(window '^C:.*Моя музыка - Vellorin$')
  # Tab into the mask (its text selected), type one, tick the recursion.
  keys Tab
  xdotool type --delay 100 '*.mp3'
  keys Tab space
  if [ -n "$shots" ] && [ "$arch" = x64 ]; then import -window "$main" "$shots/windows-main.png"; fi
  keys Return
  window '^Vellorin$' >/dev/null  # the summary
  keys Return
  finish "$pid"
  printf 'Моя музыка\r\nПесня.mp3\r\nРок\\Соло.mp3\r\n2 8 байт\r\n' | iconv -f UTF-8 -t CP1251 >"$work/expected"
  cmp "$work/expected" "$folder/(index) Моя музыка.txt"
  [ "$(registry_value 'HKCU\Software\Vellorin\1.0' Mask0)" = '*.mp3' ] ||
    { echo "wine.sh: $arch: Mask0 is not in the registry" >&2; return 1; }
  # The installed vellorin-cli.exe takes the template stored in the registry.
  rm "$folder/(index) Моя музыка.txt"
  quiet wine "${program%.exe}-cli.exe" -q -r -m '*.mp3' "$windows_folder"
  cmp "$work/expected" "$folder/(index) Моя музыка.txt"

  # Alt+F4 pressed on the main window while one of its boxes is up.
  local variant
  for variant in "summary activate" "question activate" "summary focus"; do
    close_under_box "$windows_folder\\Рок" "$folder/Рок" $variant  # two words
  done

  # 3. The options window: create the menu entry, then remove it, in a
  # registry without the folder and drive shell keys (a fresh Wine prefix
  # has none in the machine's classes; the tests before may have made them).
  local class
  for class in Directory Drive; do
    wine reg delete "HKLM\\Software\\Classes\\$class\\shell" /f $view >/dev/null 2>&1 || true
    wine reg delete "HKCU\\Software\\Classes\\$class\\shell" /f $view >/dev/null 2>&1 || true
  done
  wine "$program" </dev/null >>"$log" 2>&1 &
  pid=$!
  main=$(window '^Vellorin$')
  # txtDir, cmbMask, chkSubfolder, (cmdOK is disabled), cmdCancel, cmdOptions.
  keys Tab Tab Tab Tab space
  local options
  options=$(window '^Vellorin - Настройки$')
  if [ -n "$shots" ] && [ "$arch" = x64 ]; then import -window "$options" "$shots/windows-options.png"; fi
  # txtFile, cmdDel, cmdAdd.
  keys Tab Tab space
  window '^Vellorin$' "$main" >/dev/null  # "... создан/обновлен успешно."
  keys Return
  local expected_command="\"$program\" \"%1\"" key
  for key in "${menu_keys[@]}"; do
    [ "$(registry_value "$key\\command" '')" = "$expected_command" ] ||
      { echo "wine.sh: $arch: the command of $key is not $expected_command" >&2; return 1; }
    [ "$(registry_value "$key" Icon)" = "$program,0" ] ||
      { echo "wine.sh: $arch: the icon of $key is not $program,0" >&2; return 1; }
  done
  window '^Vellorin - Настройки$' >/dev/null
  keys shift+Tab space
  window '^Vellorin$' "$main" >/dev/null  # "... успешно удален."
  keys Return
  if menu_entry_left $view; then
    echo "wine.sh: $arch: the menu entry was not removed" >&2
    return 1
  fi
  # Close the options window, then Esc in the main window ends the program.
  window '^Vellorin - Настройки$' >/dev/null
  keys alt+F4
  window '^Vellorin$' >/dev/null
  keys Escape
  finish "$pid"

  # 4. Uninstalling takes the programs, the shortcut and both menu entries
  # (made again as the options window makes them), not the settings.
  make_menu_entry "$program"
  quiet wine msiexec /x "$(winpath "$msi")" /qn
  if [ -e "$apps/vellorin.exe" ] || [ -e "$apps/vellorin-cli.exe" ] || [ -e "$shortcut" ] ||
    wine reg query "$uninstall_key" $view >/dev/null 2>&1; then
    echo "wine.sh: $arch: the uninstall left the program behind" >&2
    return 1
  fi
  if menu_entry_left; then
    echo "wine.sh: $arch: the uninstall left a menu entry, naming the removed program" >&2
    return 1
  fi
  [ "$(registry_value 'HKCU\Software\Vellorin\1.0' Mask0)" = '*.mp3' ] ||
    { echo "wine.sh: $arch: the uninstall took the settings" >&2; return 1; }
  rm -rf "$tree"
  echo "wine.sh: $arch: installed, ran from the window, managed the menu entry, uninstalled"
}

configure build-win64 mingw-w64-x86_64
ctest --test-dir build-win64 --output-on-failure -j "$jobs" --timeout 1200
# The view again at 150 %: every text still fits and each window its screen.
quiet wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f
ctest --test-dir build-win64 --output-on-failure -j "$jobs" --timeout 1200 -R '^ViewTest\.'
quiet wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f

# vellorin-cli.exe on a Russian-named tree: Cyrillic arguments reach it
# intact, the index is written in CP1251 with backslashes, and characters
# CP1251 lacks become "?" (one file a folder: the listing order is the file
# system's).
tree=$work/cli
mkdir -p "$tree/Музыка/Рок"
printf abc >"$tree/Музыка/日本 café.mp3"
printf 12345 >"$tree/Музыка/Рок/Соло.mp3"
printf '%%1\n%%0\n%%9 %%8' >"$tree/template.txt"
cmake/wine-emulator.sh build-win64/cli/vellorin-cli.exe -q -r -m '*.mp3' -t "$(winpath "$tree/template.txt")" \
  "$(winpath "$tree/Музыка")" >"$tree/out"
printf 'Музыка\r\n?? caf?.mp3\r\nРок\\Соло.mp3\r\n2 8 байт\r\n' | iconv -f UTF-8 -t CP1251 >"$tree/expected.txt"
cmp "$tree/expected.txt" "$tree/Музыка/(index) Музыка.txt"
# Redirected, its summary is in the ANSI code page too.
iconv -f CP1251 -t UTF-8 "$tree/out" | grep -q 'Музыка' ||
  { echo "wine.sh: the redirected summary is not CP1251" >&2; exit 1; }
echo "wine.sh: vellorin-cli.exe wrote the CP1251 index and summary as expected"

end_to_end build-win64 x64

configure build-win32 mingw-w64-i686
if [ "$win32_runs" = 1 ]; then
  ctest --test-dir build-win32 --output-on-failure -j "$jobs" --timeout 1200
  end_to_end build-win32 x86
else
  check_installer "$root/build-win32/vellorin-1.0.0-x86.msi" x86
fi

# The two installers are one product: the 32-bit one installed over the
# 64-bit one replaces it, and removing it leaves nothing of either.
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk '$1 == "ProductCode" { print $2 }'; }
msi64=$root/build-win64/vellorin-1.0.0-x64.msi msi32=$root/build-win32/vellorin-1.0.0-x86.msi
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
apps=$user_dir/AppData/Local/Programs/Vellorin
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vellorin.lnk"
quiet wine msiexec /i "$(winpath "$msi64")" /qn
make_menu_entry "C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Vellorin\\vellorin.exe"
quiet wine msiexec /i "$(winpath "$msi32")" /qn
if wine reg query "$uninstall\\$(product_code "$msi64")" /reg:64 >/dev/null 2>&1; then
  echo "wine.sh: the 32-bit installer left the 64-bit product installed" >&2
  exit 1
fi
view=/reg:32
[ "$(registry_value "$uninstall\\$(product_code "$msi32")" DisplayName)" = Vellorin ] ||
  { echo "wine.sh: the 32-bit installer over the 64-bit one left no uninstall entry" >&2; exit 1; }
cmp -s "$apps/vellorin.exe" "$root/build-win32/ui/win32/vellorin.exe" ||
  { echo "wine.sh: the installed vellorin.exe is not the 32-bit one" >&2; exit 1; }
quiet wine msiexec /x "$(winpath "$msi32")" /qn
if [ -e "$apps" ] || [ -e "$shortcut" ] || menu_entry_left ||
  wine reg query "$uninstall\\$(product_code "$msi32")" /reg:32 >/dev/null 2>&1 ||
  wine reg query "$uninstall\\$(product_code "$msi64")" /reg:64 >/dev/null 2>&1; then
  echo "wine.sh: removing the product left some of it: $(ls -A "$apps" 2>&1)" >&2
  exit 1
fi
echo "wine.sh: the x86 installer replaced the x64 one, and its removal left nothing"
if [ "$win32_runs" = 0 ]; then
  echo "wine.sh: skipped: $win32_skip"
  [ -z "${VELLORIN_SKIPS:-}" ] || echo "$win32_skip" >>"$VELLORIN_SKIPS"
fi
