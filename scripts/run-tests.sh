#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite.
# Pass "asan" to run it under AddressSanitizer/UBSan instead.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
scripts/build.sh "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j "$(nproc)" --timeout 600
