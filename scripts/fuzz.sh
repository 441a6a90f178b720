#!/usr/bin/env bash
# Runs one libFuzzer target with everything it writes kept out of the
# source tree:
#
#   scripts/fuzz.sh TARGET [SEED_FOLDER...] [-- FUZZER_OPTIONS...]
#   scripts/fuzz.sh fuzz_setup_script install/example/disk1 -- -max_len=8192
#
# libFuzzer adds every new input to the first corpus folder it is given and
# drops crash, leak and timeout files (and, with -fork, its logs) in the
# current folder. Here the first folder is a work folder of the target's
# own, the seed folders are only read, and the fuzzer runs from the work
# folder:
#
#   $DRAVEX_FUZZ_WORK/TARGET/corpus      the growing corpus
#   $DRAVEX_FUZZ_WORK/TARGET/artifacts/  crash-*, leak-*, timeout-*, ...
#
# DRAVEX_FUZZ_WORK defaults to ${TMPDIR:-/tmp}/dravex-fuzz and must lie
# outside the source tree. The target is taken from DRAVEX_FUZZ_BIN when
# set, else from $DRAVEX_FUZZ_BUILD/bin (default build-fuzz/bin, built with
# -DDRAVEX_FUZZ=ON and clang). A finding worth keeping goes into
# tests/data/fuzz-regressions by hand.
set -euo pipefail

source_tree="$(cd "$(dirname "$0")/.." && pwd -P)"
if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 64
fi
target="$1"
shift
case "$target" in
  */* | .* | "") echo "fuzz.sh: '$target' is not a target name" >&2; exit 64 ;;
esac

seeds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  seeds+=("$(cd "$1" && pwd -P)")
  shift
done
[ "${1:-}" = "--" ] && shift

fuzzer="${DRAVEX_FUZZ_BIN:-${DRAVEX_FUZZ_BUILD:-$source_tree/build-fuzz}/bin/$target}"
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: no fuzz target $fuzzer (configure with -DDRAVEX_FUZZ=ON and clang)" >&2
  exit 66
fi
fuzzer="$(cd "$(dirname "$fuzzer")" && pwd -P)/$(basename "$fuzzer")"

work_root="$(realpath -m "${DRAVEX_FUZZ_WORK:-${TMPDIR:-/tmp}/dravex-fuzz}")"
case "$work_root/" in
  "$source_tree"/*)
    echo "fuzz.sh: the work folder $work_root lies inside the source tree; set DRAVEX_FUZZ_WORK elsewhere" >&2
    exit 64 ;;
esac
work="$work_root/$target"
mkdir -p "$work_root"
mkdir -p "$work/corpus" "$work/artifacts"

cd "$work"
echo "fuzz.sh: corpus $work/corpus, findings $work/artifacts/" >&2
exec "$fuzzer" -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" ${seeds[@]+"${seeds[@]}"}
