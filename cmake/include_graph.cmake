# Include-graph check, run as a test: cmake -DSOURCE_DIR=… -DGRAPH=… -P this.
#
# Every file under src/ belongs to one library (or program): a source to the
# target that builds it, a header to the library named after its folder. A
# quoted include of a header of another target is allowed only when the
# including file's target links that target directly. GRAPH holds the targets as
# "name|direct libraries|sources", written by tavo_include_graph().

cmake_minimum_required(VERSION 3.20)

file(STRINGS ${GRAPH} lines)
set(names "")
set(faults "")
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 deps)
  list(GET fields 2 sources)
  list(APPEND names ${name})
  string(REPLACE "," ";" deps_${name} "${deps}")
  string(REPLACE "," ";" sources "${sources}")
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
    if(DEFINED owner_${rel})
      string(APPEND faults "${rel}: built into both ${owner_${rel}} and ${name}\n")
    endif()
    set(owner_${rel} ${name})
  endforeach()
endforeach()

# Sets `out` to the target that owns `rel` (a path relative to SOURCE_DIR):
# the one that builds it, else the library named after its folder.
function(owner_of rel out)
  if(DEFINED owner_${rel})
    set(${out} ${owner_${rel}} PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^src/([^/]+)/" folder ${rel})
  if(folder AND CMAKE_MATCH_1 IN_LIST names)
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT files)
foreach(file ${files})
  owner_of(${file} from)
  if(NOT from)
    string(APPEND faults "${file}: belongs to no library\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${include}")
    if(NOT EXISTS ${SOURCE_DIR}/src/${header})
      string(APPEND faults "${file}: \"${header}\" is not a header under src/\n")
      continue()
    endif()
    owner_of(src/${header} to)
    if(NOT to)
      string(APPEND faults "${file}: \"${header}\" belongs to no library\n")
    elseif(NOT to STREQUAL from AND NOT to IN_LIST deps_${from})
      string(APPEND faults "${file} (${from}) includes \"${header}\" of ${to}, "
                           "which ${from} does not link directly\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes outside the library graph:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "${count} files under src/ keep to the library graph")
