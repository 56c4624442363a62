# Sourced by the scripts that drive the windows under their own X server:
# makes $work (a new temporary folder) and keeps the X programs' caches
# (fontconfig, the window manager's log) there instead of in the user's home;
# on exit runs session_cleanup when the script defines one, ends $app_pid
# (the program under test, when set) and the server, and removes $work.
#   start_xvfb   starts Xvfb on a display number the server picks itself
#                (-displayfd), so that runs side by side never take the same
#                one; exports DISPLAY; calls fail MESSAGE when it cannot start
work=$(mktemp -d "${TMPDIR:-/tmp}/vellorin-x.XXXXXX")
export XDG_CACHE_HOME=$work/cache
xvfb_pid=
app_pid=
cleanup() {
  if declare -F session_cleanup >/dev/null; then session_cleanup || true; fi
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  # -noreset: no server reset (and no refused connections) each time the
  # last program has ended. The server writes its display number to fd 3
  # once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
}
