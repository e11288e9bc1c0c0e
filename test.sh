#!/usr/bin/env bash
# Builds Corvalle and runs every test. Arguments go to ctest (for example: -R test_registry).
# With --sanitize first, builds into build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests there; any finding fails its test.
cd "$(dirname "$0")"
source scripts/setup.sh
corvalle_install_packages
folder=build
options=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  folder=build-sanitize
  options=(-DCORVALLE_SANITIZE=ON)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
corvalle_build "$folder" "${options[@]}"
cd "$folder"
exec xvfb-run -a -s "-screen 0 1600x900x24" ctest --output-on-failure "$@"
