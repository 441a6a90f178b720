#!/usr/bin/env bash
# Installs what is needed, builds, and runs Dravex on a bundled example
# diagram (default: the damped oscillator). With a display (X11 or Wayland)
# it opens the diagram in the main window; without one it runs the diagram
# in batch mode (-re) in a copy under build/example-run/, so the results
# land there and not in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
example="${1:-examples/oscillator.dvx}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec build/bin/dravex "$example"
fi
run_dir="build/example-run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp examples/*.dvx examples/*.dat "$run_dir"/
name="$(basename "$example")"
status=0
build/bin/dravex -re "$run_dir/$name" || status=$?
echo "Batch run of $name ended with exit code $status."
# The data files the run wrote: those the examples do not bring along.
produced=""
for f in "$run_dir"/*.dat; do
  [ -e "$f" ] || continue
  [ -e "examples/$(basename "$f")" ] && cmp -s "$f" "examples/$(basename "$f")" && continue
  produced="$produced $(basename "$f")"
done
if [ -n "$produced" ]; then
  echo "Results written in $run_dir/:"
  for f in $produced; do echo "  $run_dir/$f ($(($(wc -l < "$run_dir/$f") - 1)) rows)"; done
else
  echo "The diagram writes no data files; nothing was left in $run_dir/."
fi
exit "$status"
