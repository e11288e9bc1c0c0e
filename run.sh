#!/usr/bin/env bash
# Builds Corvalle and runs it against the default simulated machine (or the one CORVALLE_MACHINE
# names), with a local download server in place of Microsoft's (unless CORVALLE_DOWNLOAD_HOST
# already names one). Without a display it runs under Xvfb for a few seconds and saves a screenshot.
cd "$(dirname "$0")"
source scripts/setup.sh
corvalle_install_packages
corvalle_build

# Writes a file with a command that takes the output path last, but replaces the file only when
# its content changed: the program compares its copy with the file's time stamp.
mirror_put() {
  local target=$1
  shift
  mkdir -p "$(dirname "$target")"
  local output
  if ! output=$("$@" "$target.new" 2>&1); then
    echo "$output" >&2
    return 1
  fi
  if cmp -s "$target.new" "$target"; then rm "$target.new"; else mv "$target.new" "$target"; fi
}

# Serves the machine's offline catalogue and the agent installers on loopback, slowly enough to
# watch a download's progress, until this script ends.
start_mirror() {
  local machine=${CORVALLE_MACHINE:-${XDG_DATA_HOME:-$HOME/.local/share}/corvalle/machine}
  local root=build/mirror
  local redist=$root/windowsupdate/redist/standalone/7.6.7600.320
  local catalogue=$root/microsoftupdate/v6/wsusscan/wsusscn2.cab
  build/tools/corvalle-sim show "$machine" >/dev/null 2>&1 || build/tools/corvalle-sim create "$machine"
  # A catalogue records when it was made, so it is made anew only for another machine or a
  # changed profile.
  if [ "$(cat build/mirror.machine 2>/dev/null)" != "$machine" ] || [ "$machine/profile.json" -nt "$catalogue" ]; then
    mirror_put "$catalogue" build/tools/corvalle-sim catalog "$machine"
    echo "$machine" >build/mirror.machine
  fi
  # Signed by the agent's maker; like the real one, it asks for a restart.
  mirror_put "$redist/windowsupdateagent-7.6-x64.exe" build/tools/corvalle-sim installer --exit-code 3010
  mirror_put "$redist/windowsupdateagent-7.6-x86.exe" build/tools/corvalle-sim installer --exit-code 3010

  rm -f build/mirror.port
  build/tools/corvalle-mirror "$root" --port 0 --bytes-per-second 2000 >build/mirror.port 2>build/mirror.log &
  mirror_pid=$!
  trap 'kill "$mirror_pid" 2>/dev/null; wait "$mirror_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s build/mirror.port ] && break
    sleep 0.05
  done
  if ! [ -s build/mirror.port ]; then
    echo "run.sh: the download server did not start; see build/mirror.log" >&2
    exit 1
  fi
  export CORVALLE_DOWNLOAD_HOST="127.0.0.1:$(head -n 1 build/mirror.port)"
  echo "Download server: http://$CORVALLE_DOWNLOAD_HOST serving $root"
}

if [ -z "${CORVALLE_DOWNLOAD_HOST:-}" ]; then
  start_mirror
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/app/corvalle "$@"
  exit
fi
screenshot="$PWD/build/screenshots/run.png"
CORVALLE_SCREENSHOT="$screenshot" xvfb-run -a -s "-screen 0 1600x900x24" build/app/corvalle "$@"
echo "No display: ran the program under Xvfb and wrote $screenshot"
