# Shared by run.sh, test.sh and CI: installs the Debian packages the project needs when any is
# missing, then configures and builds.
set -euo pipefail

CORVALLE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
                   libsqlite3-dev libcpp-httplib-dev xvfb xauth clang-format
                   ansible-core python3-pyatspi at-spi2-core dbus-x11 chromium ccache)
# ansible-core runs the fleet example's test (examples/ansible/); its recommended bundle of
# collections is not needed: every package is installed without recommendations.
# python3-pyatspi, at-spi2-core (the accessibility bus and registry) and dbus-x11
# (dbus-run-session) let a test walk the running window as a screen reader does.
# chromium opens the fleet report's page headless in its test (tests/open_report_page.py).
# ccache keeps what was compiled for the next clone or build folder
# (cmake/corvalle_compiler_cache.cmake).
# The Windows build and its tests (./test.sh --windows): the mingw-w64 cross compiler with posix
# threads; the host's Qt, whose tools (moc, rcc, uic) build Qt for Windows from Debian's source
# (fetched with apt, unpacked with xz) and the program; Wine, with Xvfb for the window, to run the
# tests; NSIS and zip to package the programs; Python to read the command line's JSON in tests.
CORVALLE_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev
                           qt6-base-dev-tools xz-utils wine64 xvfb xauth nsis zip python3)

# corvalle_install_packages [PACKAGE...]: installs those missing of the named packages
# (CORVALLE_PACKAGES without any).
corvalle_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${CORVALLE_PACKAGES[@]}")
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# corvalle_build [FOLDER [CMAKE-ARGUMENT...]]: configures and builds into FOLDER (build/).
corvalle_build() {
  local folder=${1:-build}
  shift || true
  # shellcheck disable=SC2086 # options, one word each
  cmake -S . -B "$folder" -G Ninja ${CORVALLE_CMAKE_OPTIONS:-} "$@"
  cmake --build "$folder"
}

# corvalle_wine_prefix: makes $WINEPREFIX if it isn't there and waits until Wine has finished
# setting it up, so that no Wine server outlives the call.
corvalle_wine_prefix() {
  local wine
  wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
  [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
  "$(dirname "$wine")/wineserver" -w
}
