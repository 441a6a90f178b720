#!/usr/bin/env bash
# The real program on a real X server with the block library shown at
# start-up (settings "library"=1, docked right): opens the tank example,
# places a gain by quick insert (Ctrl+Space over the diagram, "gain",
# Enter) and a const from the library window (View, Block Library gives the
# search field the keys: "constant value", Enter, then Enter on the diagram
# clicks it down at the pointer), drags an integrator from the list onto the
# diagram (the search's first match is the highlighted row, found on a
# screenshot by its colour), saves with Ctrl+S and quits through File, Exit.
# The saved file must hold the example's nine blocks and the three new ones.
# With DRAVEX_RENDER_DIR set, screenshots of the screen are written there.
# Skips (77) when Xvfb or xdotool is missing; always stops what it started.
set -uo pipefail
program="$1"
example="$2"
source "$(dirname "$0")/../support/x_session.sh"
x_require Xvfb xdotool import convert python3
x_start x11-library

shot() {
  [ -n "${DRAVEX_RENDER_DIR:-}" ] || return 0
  command -v import >/dev/null 2>&1 || return 0
  mkdir -p "$DRAVEX_RENDER_DIR"
  import -window root "$DRAVEX_RENDER_DIR/$1.png" 2>/dev/null
}

mkdir -p "$work/config/dravex"
ini="$work/config/dravex/dravex.ini"
printf '[Dravex]\nlibrary=1\nlibraryArea=2\nmaximized=0\nwinX=0\nwinY=0\nwinW=1200\nwinH=900\n' >"$ini"
cp "$example" "$work/"
name="$(basename "$example")"
cd "$work"
bus=(); command -v dbus-run-session >/dev/null 2>&1 && bus=(dbus-run-session --)
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
  "${bus[@]}" "$program" "$name" >"$work/program.log" 2>&1 &
app_pid=$!

# Found by its class, whatever its title says.
wid="$(timeout 20 xdotool search --sync --onlyvisible --class "^dravex$" 2>/dev/null | head -1)"
if [ -z "$wid" ]; then
  echo "the main window did not appear"; cat "$work/program.log"; exit 1
fi
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5
shot library_at_start_up

# Quick insert over the diagram, below the example's blocks.
xdotool mousemove 200 500
sleep 0.3
xdotool key --clearmodifiers ctrl+space
sleep 0.4
xdotool type --delay 30 gain
sleep 0.3
shot quick_insert_popup
xdotool key --clearmodifiers Return
sleep 0.4

# The library's search: View, Block Library twice (hide, show) gives it the keys.
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key --clearmodifiers l
sleep 0.3
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key --clearmodifiers l
sleep 0.4
xdotool type --delay 30 "constant value"
sleep 0.3
shot library_search
xdotool key --clearmodifiers Return
sleep 0.3
xdotool mousemove 420 560
sleep 0.3
xdotool key --clearmodifiers Return
sleep 0.4

# A real drag from the list: the first match of a new search is the
# highlighted row, found on a screenshot by the highlight's colour.
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key --clearmodifiers l
sleep 0.3
xdotool key --clearmodifiers alt+v
sleep 0.3
xdotool key --clearmodifiers l
sleep 0.4
xdotool type --delay 30 integrator
sleep 0.4
import -window root "$work/search.png" 2>/dev/null
[ -n "${DRAVEX_RENDER_DIR:-}" ] && cp "$work/search.png" "$DRAVEX_RENDER_DIR/library_drag_search.png"
row="$(python3 - "$work/search.png" <<'PY'
import subprocess, sys
data = subprocess.run(["convert", sys.argv[1], "ppm:-"], capture_output=True).stdout
magic, size, depth, pixels = data.split(b"\n", 3)
w, h = map(int, size.split())
xs, ys = [], []
for y in range(h):
    line = pixels[y * w * 3:(y + 1) * w * 3]
    for x in range(w // 2, w):
        r, g, b = line[x * 3:x * 3 + 3]
        if abs(r - 48) < 10 and abs(g - 140) < 10 and abs(b - 198) < 10:
            xs.append(x)
            ys.append(y)
if xs:
    # a quarter of the way into the row: on the item's text
    print(min(xs) + (max(xs) - min(xs)) // 4, (min(ys) + max(ys)) // 2)
PY
)"
[ -n "$row" ] || { echo "no highlighted row in the library"; exit 1; }
read -r rx ry <<<"$row"
echo "dragging from the library's row at $rx,$ry"
xdotool mousemove "$rx" "$ry"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((rx - (rx - 600) * step / 10)) $((ry + (700 - ry) * step / 10))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot placed
xdotool key --clearmodifiers ctrl+s
sleep 0.5
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key --clearmodifiers x
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "the program did not quit through File, Exit"; exit 1
fi
wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/program.log"; exit 1; }

blocks=$(grep -c '^N\.' "$name")
echo "saved blocks: $blocks"
grep '^N\.' "$name"
[ "$blocks" -eq 12 ] || exit 1
grep -q '^N\.10="gain"' "$name" || { echo "no gain from quick insert"; exit 1; }
grep -q '^N\.11="const"' "$name" || { echo "no const from the library's search"; exit 1; }
grep -q '^N\.12="integrator"' "$name" || { echo "no integrator dragged from the library"; exit 1; }
grep -q '^library=1' "$ini" || { echo "the library's setting was not kept"; exit 1; }
echo "quick insert and the library placed their blocks"
