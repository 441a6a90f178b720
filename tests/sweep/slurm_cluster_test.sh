#!/usr/bin/env bash
# A one-node Slurm cluster made in a temporary folder (munged, slurmctld and
# slurmd, private ports and sockets) runs a 50-task array of the example
# study; its summary must equal the local runner's, wall time aside. A study
# in a folder whose name holds blanks, quotes, "$", ";" and "%" runs too,
# with the tasks' output in its slurm/ folder and nothing of the name run.
#   slurm_cluster_test.sh BIN_DIR DIAGRAM
# Exit 77 (skipped) when not root or when Slurm or munge is not installed.
set -euo pipefail
bin="$1"
diagram="$2"

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "slurmd must run as root to start jobs; run as root to test the Slurm runner"
for p in munged slurmctld slurmd sbatch squeue sinfo; do
  command -v "$p" >/dev/null 2>&1 || skip "$p is not installed (Debian packages slurm-wlm and munge)"
done

tmp="$(mktemp -d /tmp/dvx-slurm-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
chmod 700 "$tmp"
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/munge"
chmod 700 "$tmp/munge"

fail() {
  echo "FAILED: $*"
  for f in "$tmp"/*.log; do echo "--- $f"; tail -20 "$f"; done
  exit 1
}

# munge with a key, a socket and logs of its own.
dd if=/dev/urandom of="$tmp/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge/munge.key"
munged --force --key-file="$tmp/munge/munge.key" --socket="$tmp/munge/munge.socket" \
  --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/munged.log" --seed-file="$tmp/munge/munge.seed" \
  --foreground >"$tmp/munged.out.log" 2>&1 &
pids+=($!)

host="$(hostname -s)"
# Two free neighbouring ports below the range the system hands out for
# outgoing connections (32768 and up), where a port taken from the process
# id could meet a connection of another test.
base="$(python3 - <<'PY'
import random, socket
for _ in range(500):
    port = random.randrange(20000, 32000, 2)
    taken = []
    try:
        for p in (port, port + 1):
            s = socket.socket()
            taken.append(s)
            s.bind(("127.0.0.1", p))
    except OSError:
        continue
    finally:
        for s in taken:
            s.close()
    print(port)
    break
PY
)"
[ -n "$base" ] || fail "no two free ports for the cluster"
cat > "$tmp/slurm.conf" <<CONF
ClusterName=dvxtest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$base
SlurmdPort=$((base + 1))
AuthType=auth/munge
AuthInfo=socket=$tmp/munge/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
# A loaded machine can take longer than the default 10 s to answer a
# launch: the task was then requeued with a delayed start.
MessageTimeout=60
MpiDefault=none
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$tmp/slurm.conf"

for i in $(seq 50); do [ -S "$tmp/munge/munge.socket" ] && break; sleep 0.1; done
[ -S "$tmp/munge/munge.socket" ] || fail "munged did not start"
slurmctld -D -i -f "$SLURM_CONF" >"$tmp/slurmctld.out.log" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" >"$tmp/slurmd.out.log" 2>&1 &
pids+=($!)
for i in $(seq 120); do
  state="$(sinfo -h -o %T 2>/dev/null || true)"
  case "$state" in idle*) break ;; esac
  sleep 0.5
done
case "$state" in idle*) ;; *) fail "the node did not come up (state: ${state:-none})" ;; esac

work="$tmp/work"
mkdir -p "$work"
cp "$diagram" "$work/"
cd "$work"
name="$(basename "$diagram")"
job="$("$bin/dravex-sweep" run "$name" --repeat 50 --runner slurm --throttle 16 --time-limit 00:05:00 \
        --partition debug --study cluster)" || fail "submission failed"
echo "submitted job array $job"
for i in $(seq 600); do
  [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
  sleep 0.5
done
[ -z "$(squeue -h -j "$job" 2>/dev/null)" ] || fail "the job array did not finish in 5 minutes"
"$bin/dravex-sweep" collect cluster || fail "collect found runs that did not complete"
"$bin/dravex-sweep" run "$name" --repeat 50 --study local >/dev/null 2>&1 || fail "the local runner failed"

# Summaries without the wall time (column 4 of run,--seed,exit_code,wall_time,...).
strip() { cut -d, -f4 --complement "$1"; }
if ! diff <(strip cluster/summary.csv) <(strip local/summary.csv) >/dev/null; then
  diff <(strip cluster/summary.csv) <(strip local/summary.csv) | head
  fail "the cluster's summary differs from the local runner's"
fi
[ "$(wc -l < cluster/summary.csv)" -eq 51 ] || fail "the summary does not hold 50 runs"

odd="odd study; x'\$(touch INJECTED)'\"\$(touch INJECTED)\" 100%A"
job="$("$bin/dravex-sweep" run "$name" --repeat 3 --runner slurm --partition debug --study "$odd")" \
  || fail "submission of the study named $odd failed"
for i in $(seq 600); do
  [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
  sleep 0.5
done
"$bin/dravex-sweep" collect "$odd" || fail "the study named $odd did not complete"
[ "$(ls "$odd/slurm" | wc -l)" -eq 3 ] || fail "the tasks' output files are not in $odd/slurm"
[ -z "$(find "$tmp" -name INJECTED)" ] || fail "a command in the study's name was run"
echo "PASSED: 50 tasks on a one-node Slurm cluster give the local runner's summary; an awkward folder name runs"
