#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program runs from there
# (its real-time driver beside it in lib/), and the help pages, the
# desktop entry, the icon and the MIME type are where desktops look.
set -euo pipefail
build="$1"
prefix="$(mktemp -d /tmp/dravex-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/dravex lib/DravexRT.so share/dravex/help/index.html share/dravex/help/blocks-arithmetic.html \
         share/applications/dravex.desktop share/icons/hicolor/scalable/apps/dravex.svg \
         share/mime/packages/dravex.xml share/dravex/examples/oscillator.dvx; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q '^Exec=dravex %F$' "$prefix/share/applications/dravex.desktop"
grep -q 'MimeType=application/x-dravex-diagram;' "$prefix/share/applications/dravex.desktop"
grep -q '<glob pattern="\*.dvx"/>' "$prefix/share/mime/packages/dravex.xml"
version="$(env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH= "$prefix/bin/dravex" --version)"
[ "$version" = "Dravex 1.5" ] || { echo "installed program says: $version"; exit 1; }
echo "installed and runs: $version"
