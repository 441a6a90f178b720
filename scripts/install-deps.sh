#!/usr/bin/env bash
# Installs every Debian package that building and testing Dravex needs.
# Idempotent: when everything is installed it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  clang
  unzip
  # The window: Qt 6 Widgets, SVG, the fonts the faces are drawn with, and a
  # virtual X server for the window tests.
  qt6-base-dev
  qt6-base-dev-tools
  qt6-svg-dev
  libgl-dev
  fonts-liberation2
  fonts-dejavu-core
  xvfb
  xauth
  # Drives the real program's menus on the virtual X server (window test).
  xdotool
  # A small window manager, for placement and focus on the X server.
  twm
  # Value exchange over the session bus; its tests start a private bus
  # (dbus-run-session is in dbus-daemon) and use gdbus as a client; the
  # Python examples of docs/dde.md need python3-dbus and python3-gi.
  libsdbus-c++-dev
  dbus
  dbus-daemon
  libglib2.0-bin
  python3-dbus
  python3-gi
  # Compressed files of the installer; the frequency view's FFT.
  libmspack-dev
  libfftw3-dev
  # Studies: local and cluster runners.
  parallel
  slurm-wlm
  munge
  # The Python module (built for Debian's /usr/bin/python3) and its tests;
  # the documentation's fit uses SciPy.
  python3-dev
  pybind11-dev
  python3-numpy
  python3-pytest
  python3-scipy
  # Rendering checks compare and convert images.
  imagemagick
  poppler-utils
  librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
