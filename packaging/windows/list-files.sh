#!/usr/bin/env bash
# Prints the NSIS commands for the files and folders under FOLDER, for corvalle.nsi to include:
#   install    SetOutPath to each folder (empty ones too), then File for each of its files, taken
#              from ${SOURCE_DIR} at compile time;
#   uninstall  Delete for each file, then RMDir for each folder below the top, the deepest first,
#              so that the uninstaller removes exactly what the installer put and nothing a user
#              added.
# Both lists come from one walk of the same folder, so they always name the same things.
# Usage: list-files.sh install|uninstall FOLDER
set -euo pipefail

# entries TYPE [FIND-OPTION...]: the folder's entries of that find type (f or d), relative to it
# (the folder itself is ""), sorted bytewise.
entries() {
  local type=$1
  shift
  find . "$@" -type "$type" -printf '%P\n' | LC_ALL=C sort
}

# installed_path RELATIVE-PATH: where the entry goes, in Windows' form under $INSTDIR, with "$"
# doubled as NSIS wants it in a string.
installed_path() {
  local relative=${1//\//\\}
  relative=${relative//\$/\$\$}
  printf '$INSTDIR%s' "${relative:+\\$relative}"
}

print_install() {
  local folder file
  entries d | while IFS= read -r folder; do
    echo "SetOutPath \"$(installed_path "$folder")\""
    find "./$folder" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | while IFS= read -r file; do
      echo "File \"\${SOURCE_DIR}/${folder:+$folder/}$file\""
    done
  done
}

print_uninstall() {
  local path
  entries f | while IFS= read -r path; do
    echo "Delete \"$(installed_path "$path")\""
  done
  entries d -mindepth 1 | LC_ALL=C sort -r | while IFS= read -r path; do
    echo "RMDir \"$(installed_path "$path")\""
  done
}

mode=${1:-}
cd "${2:?usage: list-files.sh install|uninstall FOLDER}"
case "$mode" in
  install) print_install ;;
  uninstall) print_uninstall ;;
  *) echo "list-files.sh: unknown mode '$mode' (install or uninstall)" >&2; exit 2 ;;
esac
