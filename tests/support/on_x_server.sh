#!/usr/bin/env bash
# Runs the window tests again on a real X server (Xvfb, the xcb platform)
# instead of the offscreen one. Skips (77) without Xvfb.
#
# The server picks a free display itself and writes its number to a file
# once it accepts connections (-displayfd). Choosing a number by looking
# for a free lock file (xvfb-run -a) races with every other test run that
# starts a server at the same moment, and xvfb-run's wait for the server's
# ready signal hangs for good when the signal comes before the wait starts,
# which a loaded machine makes likely: then the tests never ran and the
# test timed out.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
work="$(mktemp -d /tmp/dravex-xcb-XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# The number ends with a newline; it is written only when the server is up.
display=""
while [ -z "$display" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$work/xvfb.log"
    exit 1
  fi
  if [ "$(wc -l <"$work/display")" -gt 0 ]; then
    display="$(head -n 1 "$work/display")"
  else
    sleep 0.05
  fi
done

DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$@"
