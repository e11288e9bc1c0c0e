#!/usr/bin/env bash
# Packages a deploy folder of Corvalle for Windows (corvalle.exe, corvalle-cli.exe and what they
# need) into OUT_DIR:
#   corvalle-VERSION-setup.exe     the installer (packaging/windows/corvalle.nsi)
#   corvalle-VERSION-portable.zip  the folder's contents under corvalle-VERSION/
#   SHA256SUMS                     both files' checksums, in sha256sum's format
# Both are made from a copy of the folder whose times are the last commit's (or
# SOURCE_DATE_EPOCH's), with the zip's entries in a fixed order and without extra attributes, so
# that the same folder gives the same zip.
# Usage: scripts/package-windows.sh DEPLOY_DIR OUT_DIR VERSION
set -euo pipefail

fail() {
  echo "package-windows.sh: $*" >&2
  exit 1
}

# check_arguments DEPLOY_DIR VERSION
check_arguments() {
  [[ $2 =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "VERSION must be three numbers such as 0.1.0, not '$2'"
  [ -d "$1" ] || fail "no deploy folder at $1"
  local program
  for program in corvalle.exe corvalle-cli.exe; do
    [ -f "$1/$program" ] || fail "the deploy folder $1 has no $program"
  done
}

# source_epoch: the time every packaged file gets, in seconds since 1970.
source_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    return
  fi
  git -C "$repo" log -1 --format=%ct 2>/dev/null ||
    fail "not a git checkout: set SOURCE_DATE_EPOCH to the time the packaged files should have"
}

# stage DEPLOY_DIR FOLDER EPOCH: copies the deploy folder to FOLDER with every time at EPOCH and
# the same permissions whatever the umask.
stage() {
  cp -R "$1/." "$2"
  chmod -R u=rwX,go=rX "$2"
  find "$2" -exec touch -h -d "@$3" {} +
}

# make_zip STAGE TOP ZIP: zips STAGE/TOP with TOP as the archive's top folder.
make_zip() {
  rm -f "$3"
  (cd "$1" && find "$2" | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$3")
}

# make_installer FOLDER VERSION SETUP
make_installer() {
  makensis -V2 -WX -DVERSION="$2" -DSOURCE_DIR="$1" -DOUTPUT_FILE="$3" \
    "$repo/packaging/windows/corvalle.nsi"
}

print_size() {
  local bytes
  bytes=$(stat -c %s "$1")
  echo "$(numfmt --to=iec-i --suffix=B --format=%.1f "$bytes") ($bytes bytes)  $1"
}

[ $# -eq 3 ] || fail "usage: scripts/package-windows.sh DEPLOY_DIR OUT_DIR VERSION"
deploy_dir=$1 version=$3
check_arguments "$deploy_dir" "$version"
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/scripts/setup.sh"
corvalle_install_packages "${CORVALLE_WINDOWS_PACKAGES[@]}"
mkdir -p "$2"
out_dir=$(realpath "$2")
epoch=$(source_epoch)

top="corvalle-$version"
setup="$top-setup.exe"
zip="$top-portable.zip"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/$top"
stage "$deploy_dir" "$staging/$top" "$epoch"
make_installer "$staging/$top" "$version" "$out_dir/$setup"
make_zip "$staging" "$top" "$out_dir/$zip"
(cd "$out_dir" && sha256sum "$setup" "$zip" >SHA256SUMS)
print_size "$out_dir/$setup"
print_size "$out_dir/$zip"
echo "checksums in $out_dir/SHA256SUMS"
