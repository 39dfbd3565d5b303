# make uninstall: cmake -DBUILD=… -DPREFIX=… -P this, with DESTDIR in the
# environment as for make install. Removes what `make install` puts down
# under that prefix, found by installing once more into a scratch directory,
# and the program's own directories once they are empty.

cmake_minimum_required(VERSION 3.20)

if(NOT IS_ABSOLUTE "${PREFIX}")
  message(FATAL_ERROR "PREFIX must be an absolute path, not '${PREFIX}'")
endif()
set(stage ${BUILD}/uninstall-stage)
file(REMOVE_RECURSE ${stage})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list what make install puts down")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
file(REMOVE_RECURSE ${stage})

set(dirs "")
foreach(file ${installed})
  set(target "$ENV{DESTDIR}/${file}")
  if(EXISTS "${target}" OR IS_SYMLINK "${target}")
    message(STATUS "Removing: ${target}")
    file(REMOVE "${target}")
  endif()
  get_filename_component(dir "${target}" DIRECTORY)
  get_filename_component(name "${dir}" NAME)
  if(name STREQUAL "tavo")
    list(APPEND dirs "${dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES dirs)
foreach(dir ${dirs})
  file(GLOB left "${dir}/*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    message(STATUS "Removing: ${dir}")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
