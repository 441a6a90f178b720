#!/usr/bin/env bash
# The real program on a real X server: starts Xvfb on a free display, runs
# build/bin/dravex on the oscillator example with the xcb platform, presses
# F5 to run it, answers the end-of-run message with Enter, and quits
# through the menu (Alt+F, then x for E&xit). The
# run is proven by the data file its export block writes; the quit by the
# program's exit code 0. Skips (77) when Xvfb or xdotool is missing; always
# stops what it started.
set -uo pipefail
program="$1"
example="$2"
source "$(dirname "$0")/../support/x_session.sh"
x_require Xvfb xdotool
x_start x11

cp "$example" "$work/"
name="$(basename "$example")"
cd "$work"
# A desktop has a session bus (the program's value exchange starts on it).
bus=(); command -v dbus-run-session >/dev/null 2>&1 && bus=(dbus-run-session --)
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
  "${bus[@]}" "$program" "$name" >"$work/program.log" 2>&1 &
app_pid=$!

wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^${name}" 2>/dev/null | head -1)"
if [ -z "$wid" ]; then
  echo "the main window did not appear"; cat "$work/program.log"; exit 1
fi
echo "window $wid: $(xdotool getwindowname "$wid")"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
xdotool key --clearmodifiers F5
for _ in $(seq 100); do
  [ -s "$work/oscillator.dat" ] && break
  sleep 0.1
done
[ -s "$work/oscillator.dat" ] || { echo "the run wrote no data file"; cat "$work/program.log"; exit 1; }
# The end-of-run message ("Simulation complete in ...") takes Enter.
sleep 0.5
xdotool key --clearmodifiers Return
sleep 0.3
xdotool windowfocus "$wid" 2>/dev/null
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
rows=$(($(wc -l < "$work/oscillator.dat") - 1))
echo "run wrote $rows rows; program exited with $status"
[ "$status" -eq 0 ] || { cat "$work/program.log"; exit 1; }
[ "$rows" -gt 100 ] || exit 1
