# Link-closure check, run as a test: cmake -DGRAPH=… -P this.
#
# GRAPH holds a line "name|libraries it links directly|libraries it may never
# reach" for every library and program, written by tavo_include_graph(). A
# target whose closure (what it links, what those link, and so on) reaches
# one of its forbidden libraries is named with the path it reaches it by.

cmake_minimum_required(VERSION 3.20)

file(STRINGS ${GRAPH} lines)
set(names "")
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 deps)
  list(GET fields 2 never)
  list(APPEND names ${name})
  string(REPLACE "," ";" deps_${name} "${deps}")
  string(REPLACE "," ";" never_${name} "${never}")
endforeach()

set(faults "")
foreach(name ${names})
  # Breadth first from the target, remembering by which path each was reached.
  set(queue ${deps_${name}})
  set(seen "")
  foreach(dep ${deps_${name}})
    set(path_${dep} "${name} -> ${dep}")
  endforeach()
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib IN_LIST never_${name})
      string(APPEND faults "${name} reaches ${lib}: ${path_${lib}}\n")
    endif()
    foreach(next ${deps_${lib}})
      if(NOT next IN_LIST seen AND NOT DEFINED path_${next})
        set(path_${next} "${path_${lib}} -> ${next}")
      endif()
      list(APPEND queue ${next})
    endforeach()
  endwhile()
  foreach(lib ${seen})
    unset(path_${lib})
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Links outside the library graph:\n${faults}")
endif()
list(LENGTH names count)
message(STATUS "${count} libraries and programs keep to their link rules")
