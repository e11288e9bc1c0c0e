# The build for Windows on these machines (cmake/mingw-w64-x86_64.cmake). Without Qt for Windows
# only the Qt-free Windows backend (the update agent over COM, the Win32 platform) and its tests
# are built; they run under Wine (CMAKE_CROSSCOMPILING_EMULATOR of the toolchain file). With
# CORVALLE_QT_WINDOWS naming the prefix of a Qt for Windows (scripts/build-qt-windows.sh builds
# one), the whole program is built as well, against that Qt and the host's Qt tools.
set(CORVALLE_QT_WINDOWS "" CACHE PATH "The prefix of a Qt for Windows built with mingw-w64")
# Version resources and manifests, of the programs and of the tests' agent.
enable_language(RC)
if(NOT CORVALLE_QT_WINDOWS)
  corvalle_warnings()
  add_subdirectory(wua/com)
  add_subdirectory(platform/win32)
  enable_testing()
  add_subdirectory(tests/windows)
  return()
endif()

# Qt's packages from its prefix only, never the host's; moc, rcc and uic are the host's (the same
# version), as Qt for Windows was built with them.
list(PREPEND CMAKE_FIND_ROOT_PATH ${CORVALLE_QT_WINDOWS})
list(PREPEND CMAKE_PREFIX_PATH ${CORVALLE_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
