#!/usr/bin/env bash
# A 1,000-run study of the tank, interpreted against compiled runs
# (--compiled: the first run builds the object, the others load it from
# the cache), on all cores and on one; each pair taken twice, alternating,
# the better of the two kept. Prints the times and their ratio.
#   bench/compiled_study_bench.sh [BUILD_DIR] [END_TIME]   (defaults: build, the diagram's)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
sweep="$PWD/$build/bin/dravex-sweep"
work="$(mktemp -d /tmp/dvx-compiled-study-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp examples/tank_study.dvx "$work/"
cd "$work"
export XDG_CACHE_HOME="$work/cache"
grid=()
if [ -n "${2:-}" ]; then grid=(--grid "--end=$2:$2:1"); fi

study() {   # study NAME JOBS [--compiled]
    local start
    start=$(date +%s.%N)
    "$sweep" run tank_study.dvx "${grid[@]}" --repeat 1000 --study "$1" --jobs "$2" ${3:-} >/dev/null 2>&1
    echo "$(date +%s.%N) - $start" | bc -l
}
best() { if (( $(echo "$1 < $2" | bc -l) )); then echo "$1"; else echo "$2"; fi; }

for jobs in "$(nproc)" 1; do
    i1=$(study "i$jobs-1" "$jobs"); c1=$(study "c$jobs-1" "$jobs" --compiled)
    i2=$(study "i$jobs-2" "$jobs"); c2=$(study "c$jobs-2" "$jobs" --compiled)
    i=$(best "$i1" "$i2"); c=$(best "$c1" "$c2")
    printf '1,000 tank runs, %2d jobs: interpreted %.2f s, compiled %.2f s, compiled/interpreted %.2f\n' \
        "$jobs" "$i" "$c" "$(echo "$c / $i" | bc -l)"
done
