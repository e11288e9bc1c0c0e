# The deployable folder of the Windows build: `cmake --install build-windows --prefix DIR` puts
# both programs into DIR with everything they load: Qt's libraries, the plugins Qt loads at run
# time (the platform, the style, TLS), the compiler's runtime libraries Qt's libraries need (the
# programs link theirs in), and qt.conf, which tells Qt that its plugins are beside the programs.
install(TARGETS corvalle corvalle-cli RUNTIME DESTINATION .)
foreach(lModule Core Gui Widgets Network)
  install(FILES $<TARGET_FILE:Qt6::${lModule}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:Qt6::QSchannelBackendPlugin> DESTINATION tls)
foreach(lLibrary libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${lLibrary}
                  OUTPUT_VARIABLE lPath OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${lPath}" OR NOT EXISTS "${lPath}")
    message(FATAL_ERROR "The compiler's runtime library ${lLibrary} can't be found")
  endif()
  install(FILES ${lPath} DESTINATION .)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/windows/qt.conf DESTINATION .)
# `--strip` strips the programs; the libraries beside them come with their symbols (Debian's
# runtime libraries with all of them), which the folder doesn't need either.
install(CODE "set(lStrip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE lLibraries "${CMAKE_INSTALL_PREFIX}/*.dll")
    foreach(lLibrary IN LISTS lLibraries)
      execute_process(COMMAND "${lStrip}" --strip-unneeded "${lLibrary}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]])
