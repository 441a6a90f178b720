# The shared start of the scenarios that drive the real program on a real X
# server. Source it, then:
#
#   x_require TOOL...   skips the scenario (exit 77) when a tool is missing
#   x_start NAME        makes the scenario's folder $work, starts Xvfb and
#                       exports DISPLAY; at exit the program ($app_pid, sent
#                       $app_stop_signal) and the server are stopped and
#                       $work is removed
#
# The server picks a free display itself and writes its number once it
# accepts connections (-displayfd): choosing a number by looking for free
# lock files races with every other run that starts a server at that moment.

app_pid=""
app_stop_signal=TERM
xvfb_pid=""
work=""

x_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

x_cleanup() {
  [ -n "$app_pid" ] && kill -"$app_stop_signal" "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}

x_start() {
  work="$(mktemp -d "/tmp/dravex-$1-XXXXXX")"
  trap x_cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  while [ -z "$number" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:"; cat "$work/xvfb.log"
      exit 1
    fi
    if [ "$(wc -l <"$work/display")" -gt 0 ]; then
      number="$(head -n 1 "$work/display")"
    else
      sleep 0.05
    fi
  done
  export DISPLAY=":$number"
}
