#!/usr/bin/env bash
# Studies: the overhead a study adds to each run, and the speed-up of 1,000
# runs on all cores against one core.
#   bench/sweep_bench.sh [BUILD_DIR]      (default: build)
# Prints the figures; nothing is compared against a fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
sweep="$PWD/$build/bin/dravex-sweep"
dravex="$PWD/$build/bin/dravex"
work="$(mktemp -d /tmp/dvx-sweep-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp examples/tank_study.dvx "$work/"
cd "$work"

# A plain batch run, 50 times, for the time of one run.
start=$(date +%s.%N)
for i in $(seq 50); do XDG_CONFIG_HOME="$work/cfg" "$dravex" -re tank_study.dvx >/dev/null 2>&1; done
plain=$(echo "($(date +%s.%N) - $start) / 50" | bc -l)

# The same 50 runs as a study, one at a time: the summary's wall times
# against the study's elapsed time give the overhead per run.
start=$(date +%s.%N)
"$sweep" run tank_study.dvx --repeat 50 --study one --jobs 1 >/dev/null 2>&1
study=$(echo "($(date +%s.%N) - $start) / 50" | bc -l)
inside=$(awk -F, 'NR > 1 { s += $4; n++ } END { print s / n }' one/summary.csv)

cores=$(nproc)
start=$(date +%s.%N)
"$sweep" run tank_study.dvx --repeat 1000 --study serial --jobs 1 >/dev/null 2>&1
serial=$(echo "$(date +%s.%N) - $start" | bc -l)
start=$(date +%s.%N)
"$sweep" run tank_study.dvx --repeat 1000 --study wide --jobs "$cores" >/dev/null 2>&1
wide=$(echo "$(date +%s.%N) - $start" | bc -l)

# Longer runs (end time 2000 instead of 50: 20,000 steps each), where
# the dispatch cost of the runner matters less.
start=$(date +%s.%N)
"$sweep" run tank_study.dvx --grid --end=2000:2000:1 --repeat 200 --study long1 --jobs 1 >/dev/null 2>&1
long1=$(echo "$(date +%s.%N) - $start" | bc -l)
start=$(date +%s.%N)
"$sweep" run tank_study.dvx --grid --end=2000:2000:1 --repeat 200 --study longn --jobs "$cores" >/dev/null 2>&1
longn=$(echo "$(date +%s.%N) - $start" | bc -l)

printf 'plain dravex -re run:              %.4f s\n' "$plain"
printf 'run wall time inside a study:      %.4f s\n' "$inside"
printf 'study time per run (one job):      %.4f s  (%.2fx a plain run)\n' "$study" "$(echo "$study / $plain" | bc -l)"
printf '1,000 runs on 1 core:              %.2f s\n' "$serial"
printf '1,000 runs on %d cores:             %.2f s  (speed-up %.1fx)\n' "$cores" "$wide" "$(echo "$serial / $wide" | bc -l)"
printf '200 long runs on 1 core:           %.2f s\n' "$long1"
printf '200 long runs on %d cores:          %.2f s  (speed-up %.1fx)\n' "$cores" "$longn" "$(echo "$long1 / $longn" | bc -l)"
