#!/usr/bin/env bash
# Runs the window tests again on a real X server (Xvfb, the xcb platform)
# instead of the offscreen one. Skips (77) without xvfb-run.
set -uo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
work="$(mktemp -d /tmp/dravex-xcb-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# Display numbers from 200 up: clear of the scenario script's (90 and up).
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" \
  xvfb-run -a -n 200 -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
