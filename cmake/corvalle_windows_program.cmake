# corvalle_windows_program(TARGET DESCRIPTION): a Windows program's application manifest
# (resources/windows/program.manifest.in) and version resource (program.rc.in, from the project's
# version). Elsewhere it does nothing.
function(corvalle_windows_program aTarget aDescription)
  if(NOT WIN32)
    return()
  endif()
  set(CORVALLE_PROGRAM ${aTarget})
  set(CORVALLE_DESCRIPTION ${aDescription})
  set(lFolder ${CMAKE_CURRENT_BINARY_DIR}/${aTarget}_resources)
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/program.manifest.in
                 ${lFolder}/${aTarget}.exe.manifest @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/resources/windows/program.rc.in ${lFolder}/${aTarget}.rc @ONLY)
  target_sources(${aTarget} PRIVATE ${lFolder}/${aTarget}.rc)
  set_property(SOURCE ${lFolder}/${aTarget}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${lFolder}/${aTarget}.exe.manifest)
endfunction()
