# Writes the lists test_agent_interfaces checks, as a header of X-macros (OUTPUT), from the table
# of the agent's interfaces as Microsoft's metadata describes them (TABLE, data/wua-vtables.tsv)
# and the headers that declare the agent's interfaces for the program (HEADERS, separated by "|":
# mingw-w64's <wuapi.h> and wuapi_later.h). Each interface a header declares (MIDL_INTERFACE) is
# checked, also those the program reaches only through another's methods:
#
#   CORVALLE_AGENT_INTERFACES(X)  X(interface, "iid", slots) for each one the table has, with the
#                                 number of slots of its vtable
#   CORVALLE_AGENT_METHODS(X)     X(interface, method, slot) for each of their methods in the table
#   CORVALLE_AGENT_EMPTY(X)       X(interface, base) for each one the table has no method of: it
#                                 may add none to its base's
#
# Run as cmake -DTABLE=... -DHEADERS=... -DOUTPUT=... -P agent_interfaces.cmake.
cmake_minimum_required(VERSION 3.25)

# The interfaces the headers declare, and the base of each in lBaseOf_<interface>.
set(lDeclared "")
string(REPLACE "|" ";" lHeaders "${HEADERS}")
foreach(lHeader IN LISTS lHeaders)
  file(READ ${lHeader} lText)
  set(lName "[A-Za-z0-9_]+")
  string(REGEX MATCHALL "MIDL_INTERFACE\\(\"[^\"]*\"\\)[ \t\r\n]*${lName} *: *public +${lName}"
         lDeclarations "${lText}")
  foreach(lDeclaration IN LISTS lDeclarations)
    string(REGEX REPLACE ".*\\)[ \t\r\n]*(${lName}) *: *public +(${lName})" "\\1;\\2" lNames
           "${lDeclaration}")
    list(GET lNames 0 lInterface)
    list(GET lNames 1 lBaseOf_${lInterface})
    list(APPEND lDeclared ${lInterface})
  endforeach()
endforeach()

file(STRINGS ${TABLE} lRows)
list(POP_FRONT lRows lHeading)
if(NOT lHeading STREQUAL "interface\tbase\tiid\tslot\tmethod")
  message(FATAL_ERROR "${TABLE}: unexpected columns: ${lHeading}")
endif()
set(lInTable "")
set(lMethodList "")
foreach(lRow IN LISTS lRows)
  string(REPLACE "\t" ";" lFields "${lRow}")
  list(GET lFields 0 lInterface)
  list(GET lFields 2 lIid)
  list(GET lFields 3 lSlot)
  list(GET lFields 4 lMethod)
  if(NOT lInterface IN_LIST lDeclared)
    continue()
  endif()
  list(APPEND lInTable ${lInterface})
  set(lIidOf_${lInterface} ${lIid})
  # The slots of an interface run up to that of its last method.
  math(EXPR lSlots "${lSlot} + 1")
  if(NOT lSlotsOf_${lInterface} OR lSlots GREATER lSlotsOf_${lInterface})
    set(lSlotsOf_${lInterface} ${lSlots})
  endif()
  string(APPEND lMethodList " \\\n  X(${lInterface}, ${lMethod}, ${lSlot})")
endforeach()

set(lInterfaceList "")
set(lEmptyList "")
foreach(lInterface IN LISTS lDeclared)
  if(lInterface IN_LIST lInTable)
    string(APPEND lInterfaceList
           " \\\n  X(${lInterface}, \"${lIidOf_${lInterface}}\", ${lSlotsOf_${lInterface}})")
  else()
    string(APPEND lEmptyList " \\\n  X(${lInterface}, ${lBaseOf_${lInterface}})")
  endif()
endforeach()

file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT "#pragma once
// Made by tests/windows/agent_interfaces.cmake from data/wua-vtables.tsv; not to be edited.

#define CORVALLE_AGENT_INTERFACES(X)@lInterfaceList@
#define CORVALLE_AGENT_METHODS(X)@lMethodList@
#define CORVALLE_AGENT_EMPTY(X)@lEmptyList@
")
