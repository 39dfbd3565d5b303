# tavo_library(NAME [DEPENDS libs...] [NEVER libs...])
# Builds src/NAME/*.cpp and the sources of its sub-folders into the static
# library tavo_NAME. NEVER names the libraries its link closure may not
# reach; app is among them for every library but app itself.
function(tavo_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;NEVER" ${ARGN})
  # Globbed, so a source that appears later is picked up by the next build.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  # The library exports its own folder only, as include/NAME/NAME in the
  # build tree, so that "NAME/x.h" is found by what links it and by nothing
  # else.
  set(exported ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${exported})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${exported}/${name} SYMBOLIC)
  if(srcs)
    add_library(tavo_${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(tavo_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(tavo_${name} ${scope} ${exported})
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(tavo_${name} ${scope} tavo_${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY tavo_graph_targets tavo_${name})
  set(never ${ARG_NEVER})
  if(NOT name STREQUAL "app")
    list(APPEND never app)
  endif()
  tavo_never(tavo_${name} ${never})
endfunction()

# tavo_never(TARGET libs...): the libraries (by folder name) that TARGET's
# link closure may never reach; the link-closure test holds it to that.
function(tavo_never target)
  set_property(TARGET ${target} PROPERTY tavo_never ${ARGN})
  set_property(GLOBAL APPEND PROPERTY tavo_closure_targets ${target})
endfunction()

# tavo_program(TARGET): a program whose sources under src/ keep to the
# libraries it links, like a library's.
function(tavo_program target)
  set_property(GLOBAL APPEND PROPERTY tavo_graph_targets ${target})
endfunction()

# tavo_include_graph(): writes what the include-graph test checks, read from
# the targets themselves so that the link declaration is the only one: a line
# "name|libraries it links directly|its sources" for every library and
# program, then adds the test.
function(tavo_include_graph)
  get_property(targets GLOBAL PROPERTY tavo_graph_targets)
  set(graph "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      set(sources "")
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(listed ${target} SOURCES)
      get_target_property(dir ${target} SOURCE_DIR)
      set(sources "")
      foreach(source ${listed})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        list(APPEND sources ${source})
      endforeach()
    endif()
    set(deps "")
    foreach(link ${links})
      if(link MATCHES "^tavo_(.+)$")
        list(APPEND deps ${CMAKE_MATCH_1})
      endif()
    endforeach()
    string(REGEX REPLACE "^tavo_" "" name ${target})
    list(JOIN deps "," deps)
    list(JOIN sources "," sources)
    string(APPEND graph "${name}|${deps}|${sources}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/include_graph.txt "${graph}")
  add_test(NAME include_graph
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DGRAPH=${CMAKE_BINARY_DIR}/include_graph.txt
                   -P ${CMAKE_SOURCE_DIR}/cmake/include_graph.cmake)
  # The check itself, on a small tree whose lower library includes from the
  # one above it: it must name that include.
  tavo_link_closure()
  set(wrong ${CMAKE_SOURCE_DIR}/tests/include_graph)
  file(WRITE ${CMAKE_BINARY_DIR}/include_graph_wrong.txt
       "low||${wrong}/src/low/low.cpp\nhigh|low|${wrong}/src/high/high.cpp\n")
  add_test(NAME include_graph_names_the_wrong_include
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${wrong}
                   -DGRAPH=${CMAKE_BINARY_DIR}/include_graph_wrong.txt
                   -P ${CMAKE_SOURCE_DIR}/cmake/include_graph.cmake)
  set_tests_properties(include_graph_names_the_wrong_include PROPERTIES
    PASS_REGULAR_EXPRESSION "src/low/low.cpp \\(low\\) includes \"high/high.h\" of high")
endfunction()

# tavo_tests(NAME [PURE] [LINKS libs...]): tests/NAME/*.cpp become the test
# program test_NAME, on tavo_NAME and the LINKS the tests wire to it as the
# program does. tests/support holds the headless console and clock that every
# test program but a PURE one (of a library below the platform) builds in.
function(tavo_tests name)
  cmake_parse_arguments(ARG "PURE" "" "LINKS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(support)
  if(NOT ARG_PURE)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  endif()
  add_executable(test_${name} ${srcs} ${support})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE tavo_${name} GTest::gmock GTest::gtest_main)
  foreach(lib ${ARG_LINKS})
    target_link_libraries(test_${name} PRIVATE tavo_${lib})
  endforeach()
  target_compile_definitions(test_${name} PRIVATE
    TAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Table cases are named by their index: a struct printed as bytes makes an
  # unreadable name.
  gtest_discover_tests(test_${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# tavo_link_closure(): writes "name|libraries it links directly|libraries
# it may never reach" for every target given rules and adds the test that
# holds each closure to them, the same check on a graph that breaks a rule,
# and the check that the programs without a screen hold no toolkit code.
function(tavo_link_closure)
  get_property(targets GLOBAL PROPERTY tavo_closure_targets)
  set(graph "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    set(deps "")
    foreach(link ${links})
      if(link MATCHES "^tavo_(.+)$")
        list(APPEND deps ${CMAKE_MATCH_1})
      endif()
    endforeach()
    get_target_property(never ${target} tavo_never)
    if(NOT never)
      set(never "")
    endif()
    string(REGEX REPLACE "^tavo_" "" name ${target})
    list(JOIN deps "," deps)
    list(JOIN never "," never)
    string(APPEND graph "${name}|${deps}|${never}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/link_closure.txt "${graph}")
  add_test(NAME link_closure
           COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/link_closure.txt
                   -P ${CMAKE_SOURCE_DIR}/cmake/link_closure.cmake)
  # An engine that reaches a screen through a helper: the check must say so.
  file(WRITE ${CMAKE_BINARY_DIR}/link_closure_wrong.txt
       "screen||\nhelper|screen|\nengine|helper|screen\n")
  add_test(NAME link_closure_names_the_wrong_link
           COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/link_closure_wrong.txt
                   -P ${CMAKE_SOURCE_DIR}/cmake/link_closure.cmake)
  set_tests_properties(link_closure_names_the_wrong_link PROPERTIES
    PASS_REGULAR_EXPRESSION "engine reaches screen: engine -> helper -> screen")
  set(check ${CMAKE_SOURCE_DIR}/tests/link_rules/toolkit_symbols.sh)
  add_test(NAME no_toolkit_in_tools
           COMMAND ${check} ${CMAKE_NM} $<TARGET_FILE:tavo_tui> $<TARGET_FILE:rq540>
                   $<TARGET_FILE:radio-sim> $<TARGET_FILE:tavo-help-index>)
  # The full screen holds the toolkit: the check finds it there.
  add_test(NAME toolkit_symbols_found_in_tavo
           COMMAND ${check} ${CMAKE_NM} $<TARGET_FILE:tavo_tui> $<TARGET_FILE:tavo>)
  set_tests_properties(toolkit_symbols_found_in_tavo PROPERTIES
    PASS_REGULAR_EXPRESSION "tavo holds [0-9]+ toolkit symbols")
endfunction()
