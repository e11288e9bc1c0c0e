#!/usr/bin/env bash
# Builds Corvalle and runs it against the default simulated machine (or the one CORVALLE_MACHINE
# names). Without a display it runs under Xvfb for a few seconds and saves a screenshot.
cd "$(dirname "$0")"
source scripts/setup.sh
corvalle_install_packages
corvalle_build

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/corvalle "$@"
fi
screenshot="$PWD/build/screenshots/run.png"
CORVALLE_SCREENSHOT="$screenshot" xvfb-run -a -s "-screen 0 1600x900x24" build/app/corvalle "$@"
echo "No display: ran the program under Xvfb and wrote $screenshot"
