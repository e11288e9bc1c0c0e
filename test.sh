#!/usr/bin/env bash
# Builds Corvalle and runs every test, six at a time for each of the machine's cores (two under
# the sanitizers, which make the tests' work two or three times as long): most of a test's time
# is spent waiting for the simulated machine, its programs and the window's animations, and the
# few that keep the processor busy count as two (PROCESSORS in tests/CMakeLists.txt).
# Arguments go to ctest (for example: -R test_registry).
# With --sanitize first, builds into build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there; any finding fails its test. With
# --sanitize --without-window, only the tests of what runs without a window (the engine, the
# command line, the simulated machine, the agent adapter, the downloads, the rules) are built and
# run.
# With --windows first, builds Qt for Windows once (scripts/build-qt-windows.sh, kept in a cache
# outside the build), then the whole program and the Windows backend's tests into build-windows/,
# and runs the tests under Wine: the backend's, the programs' own and the installer's
# (docs/windows.md).
cd "$(dirname "$0")"
source scripts/setup.sh
tests_per_core=6
if [ "${1:-}" = "--windows" ]; then
  shift
  corvalle_install_packages "${CORVALLE_WINDOWS_PACKAGES[@]}"
  qt=$(scripts/build-qt-windows.sh | tail -n 1)
  corvalle_build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCORVALLE_QT_WINDOWS="$qt"
  cd build-windows
  # A prefix of the build's own, made once before the tests so that they don't all make it at
  # the same time; Wine's messages stay out of the tests' output, and it offers to install
  # neither .NET nor a browser engine (a dialog where there is a display).
  export WINEPREFIX="$PWD/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
  corvalle_wine_prefix
  exec ctest --output-on-failure "$@"
fi
corvalle_install_packages
folder=build
options=()
targets=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  folder=build-sanitize
  tests_per_core=2
  options=(-DCORVALLE_SANITIZE=ON)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  if [ "${1:-}" = "--without-window" ]; then
    shift
    set -- -LE window "$@"
    cmake -S . -B "$folder" -G Ninja "${options[@]}"
    # Each test program is the target of its name, with the programs it runs.
    mapfile -t targets < <(cd "$folder" && ctest -N -LE window | sed -n 's/^ *Test *#[0-9]*: //p')
    targets+=(corvalle-cli corvalle-sim corvalle-mirror)
  fi
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$folder" --target "${targets[@]}"
else
  corvalle_build "$folder" "${options[@]}"
fi
cd "$folder"
exec xvfb-run -a -s "-screen 0 1600x900x24" ctest --output-on-failure -j "$((tests_per_core * $(nproc)))" "$@"
