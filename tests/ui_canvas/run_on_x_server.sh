#!/bin/sh
# The canvas tests once more on a real X server (Xvfb, the xcb platform):
# pointer delivery, grabs and fonts as a desktop has them. Skips (77)
# without xvfb-run. When several test runs start X servers at once, two can
# pick the same free display: a server that fails to start is tried again.
# Usage: run_on_x_server.sh path/to/test_ui_canvas
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not found: skipped"; exit 77; }
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
  QT_QPA_PLATFORM=xcb xvfb-run -a -n 300 -e "$log" -s "-screen 0 1280x1024x24 -nolisten tcp" "$1"
  rc=$?
  grep -q "Xvfb failed to start" "$log" || exit $rc
  cat "$log" >&2
  sleep $attempt
done
exit $rc
