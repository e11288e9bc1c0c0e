# Runs clang-format over the files listed in FILE_LIST: rewrites them (MODE fix) or fails on the
# first one that differs from .clang-format (MODE check). A script, so that the build prints one
# short command instead of every file's name.
file(STRINGS ${FILE_LIST} lFiles)
if(MODE STREQUAL "check")
  set(lArguments --dry-run -Werror)
else()
  set(lArguments -i)
endif()
execute_process(COMMAND ${CLANG_FORMAT} ${lArguments} ${lFiles} RESULT_VARIABLE lResult)
if(NOT lResult EQUAL 0)
  message(FATAL_ERROR "Files differ from .clang-format; `cmake --build build --target format` formats them.")
endif()
