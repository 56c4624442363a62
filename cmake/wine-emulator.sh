#!/bin/sh
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR).
#
# Wine's helper processes (wineserver, services.exe, ...) inherit the output
# descriptors of the program that started them and outlive it, so a test that
# wrote straight into CTest's pipes could keep CTest waiting long after the
# test ended. The program therefore writes into temporary files, which are
# copied to our own output once it has exited.
#
# Defaults suit the product's users: a Russian locale (ANSI code page 1251)
# and no Wine debug chatter. Both can be overridden from the environment.
set -u
: "${LC_ALL:=ru_RU.UTF-8}"
: "${WINEDEBUG:=-all}"
export LC_ALL WINEDEBUG

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vellorin-wine.XXXXXX") || exit 125
trap 'rm -rf "$tmp"' EXIT
# Two faults of Wine itself on a busy machine are tried again, after a pause
# that grows (four times at most), each said on standard error; whatever the
# program itself does, fails or prints stands as it is:
# - Wine does not start the program at all: its start.exe reports
#   "ShellExecuteEx failed" (on standard output or error, in the console's
#   code page);
# - Wine's own process dies of SIGSEGV (status 139) once the program has run:
#   a fault in the program itself becomes a Windows exception and its code,
#   never a signal of the Unix process. Seen with the 32-bit loader, after
#   tests that had passed.
for attempt in 1 2 3 4 5; do
  wine "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  if [ "$status" -eq 139 ]; then
    why="Wine's process died of SIGSEGV"
  elif [ "$status" -ne 0 ] && cat "$tmp/out" "$tmp/err" | grep -aq 'ShellExecuteEx'; then
    why="Wine did not start it"
  else
    break
  fi
  [ "$attempt" -lt 5 ] || break
  echo "wine-emulator: $why: $1 (attempt $attempt): $(cat "$tmp/out" "$tmp/err" | tr -d '\r' | tail -c 300)" >&2
  sleep "$attempt"
done
cat "$tmp/out"
cat "$tmp/err" >&2
# Only the low byte of a Windows exit status comes through Wine.
exit "$status"
