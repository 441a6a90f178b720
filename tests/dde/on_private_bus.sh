#!/usr/bin/env bash
# Runs a command on a private session bus of its own (dbus-run-session),
# which ends with it. Skips (77) when dbus-run-session is missing; listing
# a test program's tests needs no bus.
set -u
for a in "$@"; do
  if [ "$a" = "--gtest_list_tests" ]; then exec "$@"; fi
done
if ! command -v dbus-run-session >/dev/null 2>&1; then
  echo "SKIP: dbus-run-session is not installed (scripts/install-deps.sh installs dbus)"
  exit 77
fi
exec dbus-run-session -- "$@"
