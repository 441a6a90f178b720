#!/usr/bin/env bash
# Crash recovery with the real program on a virtual X server. With
# AutoSave=1 the program opens the oscillator example, the range end is
# changed in Simulation Setup (an unsaved edit), a recovery copy appears,
# and the program is killed (SIGKILL). Started again, it offers the copy;
# Enter restores it, Ctrl+S saves it under the example's own name, and the
# saved file has the new end time and every block and wire record of the
# example. Quitting then leaves no recovery copy behind. Skips (77) when
# Xvfb or xdotool is missing; always stops what it started.
set -uo pipefail
program="$1"
example="$2"
source "$(dirname "$0")/../support/x_session.sh"
x_require Xvfb xdotool
app_stop_signal=KILL
x_start recovery
fail() { echo "FAIL: $*"; [ -f "$work/program.log" ] && cat "$work/program.log"; exit 1; }

cp "$example" "$work/"
name="$(basename "$example")"
mkdir -p "$work/config/dravex"
printf '[Dravex]\r\nAutoSave=1\r\n' > "$work/config/dravex/dravex.ini"
recovery="$work/state/dravex/recovery"
cd "$work"
# A desktop has a session bus (the program's value exchange starts on it).
bus=(); command -v dbus-run-session >/dev/null 2>&1 && bus=(dbus-run-session --)
start_program() {
  HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
    "${bus[@]}" "$program" "$@" >>"$work/program.log" 2>&1 &
  app_pid=$!
}
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.3; }

start_program "$name"
wid="$(timeout 20 xdotool search --sync --onlyvisible --name "^${name}" 2>/dev/null | head -1)"
[ -n "$wid" ] || fail "the main window did not appear"
focus "$wid"
# Simulate, Simulation Setup; Range End := 7.5; OK.
xdotool key --clearmodifiers alt+s; sleep 0.3
xdotool key --clearmodifiers m
dialog="$(timeout 10 xdotool search --sync --onlyvisible --name "^Simulation Setup$" 2>/dev/null | head -1)"
[ -n "$dialog" ] || fail "the Simulation Setup dialog did not open"
focus "$dialog"
xdotool key --clearmodifiers alt+d ctrl+a
xdotool type --delay 50 "7.5"
xdotool key --clearmodifiers Return
# The copy's text is written first and its info file after it: wait for both.
for _ in $(seq 100); do
  ls "$recovery"/*.info >/dev/null 2>&1 && break
  sleep 0.1
done
copy="$(ls "$recovery"/*.dvx 2>/dev/null | head -1)"
[ -n "$copy" ] || fail "no recovery copy was written"
grep -q '^PE=7.5' "$copy" || fail "the recovery copy lacks the edit"
grep -q "$name" "${copy%.dvx}.info" || fail "the copy's info does not name the diagram"
# The program itself, not the session bus around it.
dravex_pid="$(xdotool getwindowpid "$wid" 2>/dev/null)"
[ -n "$dravex_pid" ] || fail "no process id on the main window"
kill -9 "$dravex_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
grep -q '^PE=7.5' "$name" && fail "the edit reached the file without a save"

start_program
question="$(timeout 20 xdotool search --sync --onlyvisible --name "^Dravex$" 2>/dev/null | head -1)"
[ -n "$question" ] || fail "no recovery question at start"
focus "$question"
xdotool key --clearmodifiers Return
wid="$(timeout 20 xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | head -1)"
[ -n "$wid" ] || fail "the restored diagram is not shown under its name"
echo "restored: $(xdotool getwindowname "$wid")"
ls "$recovery"/*.dvx 2>/dev/null | grep -q "$(basename "$copy")" && fail "the restored copy was not removed"
focus "$wid"
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 50); do
  grep -q '^PE=7.5' "$name" && break
  sleep 0.1
done
grep -q '^PE=7.5' "$name" || fail "Save did not write the restored diagram to $name"
# Every block and wire record of the example is in the saved file.
for record in $(grep -E '^(N\.|I\.)' "$example" | tr -d '\r' | sed 's/[*@].*//'); do
  grep -q "^$(printf '%s' "$record" | sed 's/[][\.*^$]/\\&/g')" "$name" || fail "lost record: $record"
done
xdotool key --clearmodifiers alt+f; sleep 0.3
xdotool key --clearmodifiers x
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not quit"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
left="$(ls "$recovery" 2>/dev/null | wc -l)"
[ "$left" -eq 0 ] || fail "recovery copies left after a clean quit: $(ls "$recovery")"
echo "recovered, saved and quit cleanly"
