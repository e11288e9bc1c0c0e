# Shared by run.sh, test.sh and CI: installs the Debian packages the project needs when any is
# missing, then configures and builds.
set -euo pipefail

CORVALLE_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev qt6-qpa-plugins
                   libsqlite3-dev libcpp-httplib-dev xvfb xauth clang-format)

corvalle_install_packages() {
  local missing=()
  for package in "${CORVALLE_PACKAGES[@]}"; do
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
  cmake -S . -B "$folder" -G Ninja "$@"
  cmake --build "$folder"
}
