#!/usr/bin/env bash
# Builds Qt for Windows (Core, Gui, Widgets, Network and the plugins they load) from Debian's own
# qt6-base source with mingw-w64, once, into a cache outside the build trees, and prints the
# installed prefix on its last line. A prefix already in the cache is reused as it is.
#
# The cache is $CORVALLE_CACHE (default: ~/.cache/corvalle); each prefix is named by Qt's version
# and a digest of this script's configure options, so another version or other options build anew.
# The host's Qt (qt6-base-dev and its tools, the same version) provides moc, rcc and uic.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${CORVALLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvalle}

# Only what the program needs; the bundled third-party libraries, as mingw-w64 has none of them.
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_schannel=ON -DFEATURE_openssl=OFF
)
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)  # for example 6.4.2+dfsg-10
upstream=${version%%-*}                                 # 6.4.2+dfsg
qt=${upstream%%+*}                                      # 6.4.2
digest=$(printf '%s\n' "${options[@]}" | sha256sum | cut -c1-12)
prefix="$cache/qt-$qt-mingw64-$digest"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work/qt-$qt-$digest"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
echo "Qt $qt for Windows: not in $cache yet; building it (about 30 minutes on 2 cores)" >&2

# The source: a deb-src list of the build's own, made from the system's sources, so that the
# system's apt configuration stays as it is.
fetch_source() {
  local system=/etc/apt/sources.list.d/debian.sources
  if [ -f "$system" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$system" > "$work/apt/src.sources"
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$work/apt/src.list"
  fi
  local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt"
             -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache")
  "${apt[@]}" update >&2
  (cd "$work" && "${apt[@]}" source --download-only "qt6-base=$version" >&2)
  tar -C "$work" -xf "$work/qt6-base_$upstream.orig.tar.xz"
}
source_dir="$work/qtbase-everywhere-src-$qt"
[ -d "$source_dir" ] || fetch_source

cat > "$work/toolchain.cmake" <<TOOLCHAIN
include($here/cmake/mingw-w64-x86_64.cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
set(CMAKE_CROSSCOMPILING_EMULATOR "")
TOOLCHAIN
cmake -G Ninja -S "$source_dir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >&2
# Ninja's status line shows the progress: [step/steps].
NINJA_STATUS='Qt for Windows [%f/%t] ' cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
