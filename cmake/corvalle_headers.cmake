# Every library publishes only its own headers, under the path they have in the tree
# ("ui/lists/list_box.h"), in a folder of the build tree that holds nothing else. A target
# reaches another library's headers only by linking that library, so an include that crosses
# the layers upward, or reaches a library the target doesn't link, fails to build.
#
#   corvalle_publish_headers(TARGET [RECURSE] [HEADERS file...])
#
# Without HEADERS, the headers of the current folder (and its sub-folders with RECURSE).
function(corvalle_publish_headers aTarget)
  cmake_parse_arguments(PARSE_ARGV 1 lArg "RECURSE" "" "HEADERS")
  if(NOT lArg_HEADERS)
    if(lArg_RECURSE)
      set(lGlob GLOB_RECURSE)
    else()
      set(lGlob GLOB)
    endif()
    file(${lGlob} lArg_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  file(RELATIVE_PATH lFolder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(lRoot ${CMAKE_BINARY_DIR}/published/${aTarget})
  file(REMOVE_RECURSE ${lRoot})
  foreach(lHeader IN LISTS lArg_HEADERS)
    set(lLink ${lRoot}/${lFolder}/${lHeader})
    get_filename_component(lLinkFolder ${lLink} DIRECTORY)
    file(MAKE_DIRECTORY ${lLinkFolder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${lHeader} ${lLink} SYMBOLIC)
  endforeach()
  get_target_property(lType ${aTarget} TYPE)
  if(lType STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${aTarget} INTERFACE ${lRoot})
  else()
    target_include_directories(${aTarget} PUBLIC ${lRoot})
  endif()
endfunction()
