# Sourced by the scripts that drive the windows under their own X server:
# makes $work (a new temporary folder), starts Xvfb on a display number
# nobody uses from FIRST up, exports DISPLAY, and on exit ends $app_pid (the
# program under test, when set), the server, and removes $work.
#   start_xvfb FIRST      (calls fail MESSAGE when the server cannot start)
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

start_xvfb() {
  local display= n
  for n in $(seq "$1" $(($1 + 109))); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free X display number"
  # -noreset: no server reset (and no refused connections) each time the
  # last program has ended.
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  [ -e "/tmp/.X11-unix/X${display#:}" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=$display
}
