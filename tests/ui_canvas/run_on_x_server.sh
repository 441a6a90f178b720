#!/bin/sh
# The canvas tests once more on a real X server (Xvfb, the xcb platform):
# pointer delivery, grabs and fonts as a desktop has them. Skips (77)
# without xvfb-run.
# Usage: run_on_x_server.sh path/to/test_ui_canvas
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run not found: skipped"; exit 77; }
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not found: skipped"; exit 77; }
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$1"
