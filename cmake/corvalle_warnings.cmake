# The warnings of the project's own code. GCC before 14 warns of the members a designated
# initializer leaves to their default member initializers, which is what those are for: that one
# is off. CI builds with CORVALLE_WARNINGS_AS_ERRORS, so that a new warning fails it.
option(CORVALLE_WARNINGS_AS_ERRORS "Fail the build on a warning of the project's own code" OFF)
macro(corvalle_warnings)
  add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
  if(CORVALLE_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
  endif()
endmacro()
