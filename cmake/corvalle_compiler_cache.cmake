# A compiler cache outside the build folder, where ccache is installed (scripts/setup.sh installs
# it): a fresh clone or a second build folder compiles only what the cache hasn't seen yet. Paths
# under the source folder count relative to it, so that clones in other folders share the cache,
# and the precompiled headers' own checks are left to the compiler, as ccache asks of their users
# (-fpch-preprocess, and the sloppiness below). A precompiled header is hashed once, not by each
# of its users (the inode cache): hashing it each time made a build with an empty cache a fifth
# slower than one without ccache. -DCORVALLE_CCACHE= turns it off.
find_program(CORVALLE_CCACHE ccache)
if(CORVALLE_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_INODECACHE=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CORVALLE_CCACHE})
  add_compile_options(-fpch-preprocess)
endif()
