#!/usr/bin/env bash
# Runs a command as it runs on a desktop with a screen reader: on a D-Bus session of its own with
# the accessibility bus up, its Qt programs on X (Xvfb when there is no display) with their
# accessibility on. Exits 77 (the test is skipped) where the accessibility bus isn't installed.
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || ! command -v dbus-run-session >/dev/null; then
  echo "SKIP: needs at-spi2-core and dbus (scripts/setup.sh installs them)"
  exit 77
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The launcher makes the bus's socket in the runtime folder: one of the run's own, so that runs
# side by side have a bus each.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
# The bus must be there before the program starts: Qt looks for it once, at start.
dbus-run-session -- bash -c '
  "$0" --launch-immediately &
  bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
  }
  for _ in $(seq 300); do
    bus_up && break
    sleep 0.1
  done
  if ! bus_up; then
    echo "FAIL: the accessibility bus did not come up in 30 s"
    exit 1
  fi
  "${@}"
  code=$?
  kill %1 2>/dev/null
  exit $code' "$launcher" "$@"
