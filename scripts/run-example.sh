#!/usr/bin/env bash
# Installs what is needed, builds, and runs Dravex on a bundled example:
# in batch mode (-re) when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
example="${1:-examples/oscillator.dvx}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/dravex-gui ]; then
  exec build/bin/dravex-gui "$example"
fi
build/bin/dravex -re "$example"
echo "Batch run of $example finished; results (if any) are next to the diagram in $(dirname "$example")/"
