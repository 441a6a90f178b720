#!/usr/bin/env bash
# Two batch runs of the program linked through a run: the first's DDEsend
# block serves a constant 42.5 under its topic "sender" while it runs (in
# real time, so that it runs long enough); the second, started once the
# first owns its bus name, requests it with a DDEreceive block at every
# step and writes what it got with an export block. Every row must hold
# 42.5 (a server that is not running would answer 0). Runs on the bus
# that on_private_bus.sh started.
set -uo pipefail
program="$(realpath "$1")"
if ! command -v gdbus >/dev/null 2>&1; then
  echo "SKIP: gdbus is not installed (scripts/install-deps.sh installs libglib2.0-bin)"
  exit 77
fi
work="$(mktemp -d /tmp/dravex-dde-XXXXXX)"
sender_pid=""
cleanup() {
  [ -n "$sender_pid" ] && kill "$sender_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

cat > sender.dvx <<'DVX'
; Dravex Block Diagram Format (DBDF)
PV=1.500
PS=0
PE=4
PP=0.01
PR=
N.1="const"(42.5)*2x4
N.2="DDEsend"*10x4
DDt=10,2
DDs="Dravex|sender"
DDd="simDataIn"
I.2.i1=1.o1
DVX
cat > receiver.dvx <<'DVX'
; Dravex Block Diagram Format (DBDF)
PV=1.500
PS=0
PE=0.5
PP=0.1
N.1="DDEreceive"*2x4
DDt=10,2
DDs="Dravex|sender"
DDe="simDataIn"
N.2="export"*10x4
n="received.dat"
I.2.i1=1.o1
DVX

"$program" -re sender.dvx > sender.log 2>&1 &
sender_pid=$!
owned=""
for _ in $(seq 100); do
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
       --method org.freedesktop.DBus.NameHasOwner org.dravex.Dravex 2>/dev/null | grep -q true; then
    owned=1; break
  fi
  kill -0 "$sender_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$owned" ]; then echo "FAIL: the sender never owned org.dravex.Dravex"; cat sender.log; exit 1; fi

# The receiver is a second instance: its server takes the name with its pid.
"$program" -re receiver.dvx > receiver.log 2>&1
rc=$?
if [ $rc -ne 0 ]; then echo "FAIL: receiver exit code $rc"; cat receiver.log; exit 1; fi
kill "$sender_pid" 2>/dev/null; wait "$sender_pid" 2>/dev/null; sender_pid=""

rows=$(grep -v '^#' received.dat | tr -d ' \t\r' | grep -c .)
good=$(grep -v '^#' received.dat | tr -d ' \t\r' | grep -cx '42.5')
echo "rows $rows, of them 42.5: $good"
if [ "$rows" -ne 6 ] || [ "$good" -ne 6 ]; then echo "FAIL"; cat received.dat; cat receiver.log; exit 1; fi
echo "PASS"
