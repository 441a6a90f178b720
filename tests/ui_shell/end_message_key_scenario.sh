#!/usr/bin/env bash
# The key after the end-of-run message reaches the window: the real
# program on a virtual X server runs the oscillator with F5, the
# "Simulation complete" box is answered with Enter, and the next key, F5
# again, must run the diagram once more (its data file is written anew)
# without anything clicked or focused in between. Once without a window
# manager (the focus went to the desktop and the key was lost) and once
# under twm when it is installed. Each time the end box must have come up
# over the middle of the window. Skips (77) without Xvfb or xdotool;
# stops everything it started.
set -uo pipefail
program="$1"
example="$2"
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d /tmp/dravex-endkey-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

free_display() {
  for n in $(seq 120 160); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then echo ":$n"; return; fi
  done
}

wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The end box ("Dravex") is over the window's middle: within a few pixels
# without a window manager; under twm, whose title bars shift the windows'
# insides against their frames, within a title bar's height.
box_centred() {
  local box win bx by bw bh wx wy ww wh
  box="$(timeout 10 xdotool search --sync --onlyvisible --name '^Dravex$' 2>/dev/null | head -1)"
  [ -n "$box" ] || { echo "no end-of-run box"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/b_/')"
  eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/w_/')"
  local dx=$(( (b_X + b_WIDTH / 2) - (w_X + w_WIDTH / 2) )) dy=$(( (b_Y + b_HEIGHT / 2) - (w_Y + w_HEIGHT / 2) ))
  echo "box centre off the window's by $dx,$dy"
  [ "${dx#-}" -le "$2" ] && [ "${dy#-}" -le "$2" ]
}

scenario() {
  local wm="$1" dir="$work/$1" display
  mkdir -p "$dir"
  display="$(free_display)"
  [ -n "$display" ] || { echo "no free X display number"; return 1; }
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY="$display"
  if [ "$wm" = twm ]; then
    printf 'RandomPlacement\nUsePPosition "on"\n' >"$dir/twmrc"
    twm -f "$dir/twmrc" >"$dir/twm.log" 2>&1 &
    pids+=($!)
    sleep 0.5
  fi
  cp "$example" "$dir/"
  local name
  name="$(basename "$example")"
  (cd "$dir" && HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" QT_QPA_PLATFORM=xcb \
    exec "$program" "$name" >"$dir/program.log" 2>&1) &
  pids+=($!)
  local wid
  wid="$(timeout 20 xdotool search --sync --onlyvisible --name "${name}" 2>/dev/null | head -1)"
  [ -n "$wid" ] || { echo "$wm: the main window did not appear"; cat "$dir/program.log"; return 1; }
  # The note about the value exchange, when there is no session bus.
  sleep 1
  if timeout 1 xdotool search --onlyvisible --name '^Dravex$' >/dev/null 2>&1; then
    xdotool key --clearmodifiers Return
    sleep 0.3
  fi
  xdotool windowfocus "$wid" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers F5
  wait_for_file "$dir/oscillator.dat" || { echo "$wm: the first run wrote no data file"; return 1; }
  sleep 0.5
  local tolerance=6
  [ "$wm" = twm ] && tolerance=40
  box_centred "$wid" "$tolerance" || { echo "$wm: the end box is not over the window"; return 1; }
  xdotool key --clearmodifiers Return
  sleep 0.5
  rm -f "$dir/oscillator.dat"
  xdotool key --clearmodifiers F5
  wait_for_file "$dir/oscillator.dat" || { echo "$wm: the F5 after the end box was lost"; return 1; }
  echo "$wm: the key after the end box ran the diagram again"
}

status=0
scenario bare || status=1
if command -v twm >/dev/null 2>&1; then
  scenario twm || status=1
else
  echo "twm is not installed: the window-manager case is left out"
fi
exit $status
