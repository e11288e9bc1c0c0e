#!/usr/bin/env bash
# Installs Corvalle with its setup program under Wine, silently and for all users, in a Wine
# prefix of the test's own; checks the program, its entry in Apps & features and its Start-menu
# shortcut; installs again over that installation and checks again; then runs the uninstaller
# that Apps & features names, silently, and checks that nothing of the installation is left.
# Prints each check and stops at the first that fails, with what it found.
#
# Usage: tests/windows/test_installer.sh SETUP_EXE [EXPECTED_VERSION]
# EXPECTED_VERSION defaults to the one in the setup program's name (corvalle-VERSION-setup.exe).
set -euo pipefail

pass() { echo "ok    $*"; }
fail() {
  echo "FAIL  $*" >&2
  exit 1
}

setup_exe=$(realpath "${1:?usage: test_installer.sh SETUP_EXE [EXPECTED_VERSION]}")
[ -f "$setup_exe" ] || fail "no setup program at $setup_exe"
version=${2:-$(basename "$setup_exe" | sed -n 's/^corvalle-\(.*\)-setup\.exe$/\1/p')}
[ -n "$version" ] || fail "no EXPECTED_VERSION given, and none in the name $(basename "$setup_exe")"

source "$(dirname "$0")/../../scripts/setup.sh" # corvalle_wine_prefix
# Debian keeps wine64 and wineserver out of PATH.
export PATH="$PATH:/usr/lib/wine"
command -v wine64 >/dev/null || fail "wine64 is missing: ./test.sh --windows installs it"
# Wine's messages stay out of the output; it offers to install neither .NET nor a browser engine,
# and makes no menu entries on this machine for the shortcuts that installers make.
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

install_dir='C:\Program Files\Corvalle'
install_folder="$WINEPREFIX/drive_c/Program Files/Corvalle"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvalle.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvalle'

# run_step DESCRIPTION COMMAND...: runs a Windows program under Wine and waits until every
# process it started has ended too; fails on a non-zero exit code.
run_step() {
  local description=$1 code=0
  shift
  echo "---   $description"
  wine64 "$@" || code=$?
  wineserver -w
  [ "$code" -eq 0 ] || fail "$description: exit code $code"
}

# expect DESCRIPTION FOUND WANTED
expect() {
  [ "$2" = "$3" ] || fail "$1: found '$2', wanted '$3'"
  pass "$1: $2"
}

# read_uninstall_key: fills `values` (name -> data) and `types` (name -> type) from the Uninstall
# key in the registry's 64-bit view; fails when the key is missing.
declare -A values types
read_uninstall_key() {
  local listing line
  values=() types=()
  listing=$(wine64 reg query "$uninstall_key" /reg:64 2>&1 | tr -d '\r') ||
    fail "no key $uninstall_key: $listing"
  while IFS= read -r line; do
    if [[ $line =~ ^\ {4}([^ ]+)\ {4}(REG_[A-Z_]+)\ {4}(.*)$ ]]; then
      values[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
      types[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
    fi
  done <<<"$listing"
}

# expect_value NAME TYPE DATA
expect_value() {
  expect "Uninstall key's $1" "${types[$1]:-missing} ${values[$1]:-}" "$2 $3"
}

# folder_size_kb: the size of the installed files in KiB, as Apps & features wants it.
folder_size_kb() {
  find "$install_folder" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }'
}

check_program() {
  [ -f "$install_folder/corvalle-cli.exe" ] || fail "no corvalle-cli.exe in $install_dir"
  pass "$install_dir\\corvalle-cli.exe is there"
  local answer
  answer=$(wine64 "$install_dir\\corvalle-cli.exe" --version | tr -d '\r') ||
    fail "corvalle-cli.exe --version failed: $answer"
  expect "corvalle-cli.exe --version ends in the version" "${answer##* }" "$version"
}

check_uninstall_key() {
  read_uninstall_key
  expect_value DisplayName REG_SZ Corvalle
  expect_value DisplayVersion REG_SZ "$version"
  [ -n "${values[Publisher]:-}" ] || fail "Uninstall key's Publisher is missing"
  pass "Uninstall key's Publisher: ${values[Publisher]}"
  expect_value DisplayIcon REG_SZ "$install_dir\\corvalle.exe,0"
  expect_value InstallLocation REG_SZ "$install_dir"
  expect_value UninstallString REG_SZ "\"$install_dir\\uninstall.exe\""
  expect_value QuietUninstallString REG_SZ "\"$install_dir\\uninstall.exe\" /S"
  expect_value EstimatedSize REG_DWORD "$(printf '0x%x' "$(folder_size_kb)")"
  expect_value NoModify REG_DWORD 0x1
  expect_value NoRepair REG_DWORD 0x1
}

# A shortcut holds its target's full path as a narrow string; its wide strings are the names of
# the target's path, one each, and the full path of the folder the program starts in.
check_shortcut() {
  [ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
  strings -a "$shortcut" | grep -Fxq "$install_dir\\corvalle.exe" ||
    fail "the shortcut doesn't start $install_dir\\corvalle.exe: $(strings -a "$shortcut" | tr '\n' ' ')"
  expect "the Start-menu shortcut to corvalle.exe starts in" \
    "$(strings -a -el "$shortcut" | grep '^[A-Z]:\\')" "$install_dir"
}

check_installation() {
  check_program
  check_uninstall_key
  check_shortcut
}

check_nothing_left() {
  [ ! -e "$install_folder" ] ||
    fail "the uninstaller left $install_dir with: $(find "$install_folder" -mindepth 1 -printf '%P  ')"
  pass "$install_dir is gone"
  [ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut $shortcut"
  pass "the Start-menu shortcut is gone"
  local listing
  ! listing=$(wine64 reg query "$uninstall_key" /reg:64 2>&1) || fail "the uninstaller left the key: $listing"
  pass "the Uninstall key is gone"
}

# The uninstaller as Apps & features would run it quietly: "PROGRAM" ARGUMENTS. It copies itself
# to the temporary folder, starts that copy and returns: run_step waits for the copy too.
run_quiet_uninstall() {
  read_uninstall_key
  local command=${values[QuietUninstallString]}
  [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString isn't \"PROGRAM\" ARGUMENTS: $command"
  # shellcheck disable=SC2086 # the arguments are separate words, as Windows would split them
  run_step "running the uninstaller: $command" "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]}
}

started=$SECONDS
echo "---   making a Wine prefix"
corvalle_wine_prefix
run_step "installing $(basename "$setup_exe") silently" "$setup_exe" /S
check_installation
run_step "installing again over that installation" "$setup_exe" /S
check_installation
run_quiet_uninstall
check_nothing_left
echo "all checks passed ($((SECONDS - started)) s)"
