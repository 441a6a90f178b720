#!/usr/bin/env bash
# The real program without a session bus (DBUS_SESSION_BUS_ADDRESS points
# at no socket), on a real X server, with a diagram on the command line.
# Without a bus the value exchange cannot start and says so; that note
# used to come up before the main window, which opened the diagram only
# once someone had answered it. Here the main window must be up showing
# the diagram (its title names the file) while the note is shown over it,
# and the note must come once: after Enter no other box follows. The
# program then quits through File, Exit. A screenshot of the window with
# the note goes to $DRAVEX_SHOT when that is set. Skips (77) when Xvfb or
# xdotool is missing; always stops what it started.
set -uo pipefail
program="$1"
example="$2"
source "$(dirname "$0")/../support/x_session.sh"
x_require Xvfb xdotool
x_start nobus

cp "$example" "$work/"
name="$(basename "$example")"
cd "$work"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus-here" \
  "$program" "$name" >"$work/program.log" 2>&1 &
app_pid=$!

# The main window with the diagram's name in its title.
wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^${name}" 2>/dev/null | head -1)"
if [ -z "$wid" ]; then
  echo "the main window did not show the diagram (while the note was up?)"
  xdotool search --onlyvisible --name "." getwindowname %@ 2>/dev/null
  cat "$work/program.log"; exit 1
fi
echo "main window $wid: $(xdotool getwindowname "$wid")"
# The note over it: a window titled with the product name alone.
notes() { xdotool search --onlyvisible --name "^Dravex$" 2>/dev/null; }
note=""
for _ in $(seq 100); do
  note="$(notes | head -1)"
  [ -n "$note" ] && break
  sleep 0.1
done
[ -n "$note" ] || { echo "no note about the value exchange"; cat "$work/program.log"; exit 1; }
kill -0 "$app_pid" 2>/dev/null || { echo "the program ended"; exit 1; }
sleep 0.5
if [ -n "${DRAVEX_SHOT:-}" ] && command -v import >/dev/null 2>&1; then import -window root "$DRAVEX_SHOT"; fi
xdotool windowfocus --sync "$note" 2>/dev/null || xdotool windowfocus "$note"
xdotool key --clearmodifiers Return
for _ in $(seq 50); do
  [ -z "$(notes)" ] && break
  sleep 0.1
done
[ -z "$(notes)" ] || { echo "the note did not close"; exit 1; }
# Once: no second note follows.
sleep 1
[ -z "$(notes)" ] || { echo "a second note came up"; exit 1; }

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.3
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
echo "program exited with $status"
[ "$status" -eq 0 ] || { cat "$work/program.log"; exit 1; }
