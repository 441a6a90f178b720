#!/bin/sh
# Takes the README's pictures of real runs: the program on a private X
# server opens a diagram and runs it (-r -ne); the window (800 x 600 at the
# top left of the screen) is saved.
#   tests/ui_displays/window_shot.sh BUILD_DIR OUT.png
#       examples/oscillator.dvx run to its end (its export block's file
#       tells when)
#   tests/ui_displays/window_shot.sh BUILD_DIR OUT.png DIAGRAM SECONDS
#       DIAGRAM pictured SECONDS after the program started, mid-run
#       (tests/ui_displays/data/live_displays.dvx: a strip chart and a
#       meter on the oscillator, 6 x 10^7 steps)
# Needs Xvfb and ImageMagick's import and convert; exits 77 without them.
set -eu
build=${1:?build folder}
out=${2:?output picture}
src=$(cd "$(dirname "$0")/../.." && pwd)
diagram=${3:-$src/examples/oscillator.dvx}
seconds=${4:-}
for tool in Xvfb import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool" >&2; exit 77; }
done
work=$(mktemp -d)
display=:$((50 + $$ % 400))
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
dravex=
trap 'kill $dravex $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
DISPLAY=$display "$build/bin/dravex" -r -ne --output-dir "$work" "$diagram" >"$work/log" 2>&1 &
dravex=$!
if [ -n "$seconds" ]; then
    sleep "$seconds"
else
    # The run ends when the export block has written its file; then one
    # more second for the last repaint.
    for _ in $(seq 1 50); do
        [ -s "$work/oscillator.dat" ] && break
        sleep 0.2
    done
    sleep 1
fi
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 800x600+0+0 +repage "$out"
