#!/usr/bin/env bash
# Builds Corvalle and runs every test. Arguments go to ctest (for example: -R test_registry).
cd "$(dirname "$0")"
source scripts/setup.sh
corvalle_install_packages
corvalle_build
cd build
exec xvfb-run -a -s "-screen 0 1600x900x24" ctest --output-on-failure "$@"
