# Shared build helpers. Every folder under src/ is one static library whose sources are the .cpp/.h/.ui
# files directly in that folder (sub-folders are libraries of their own).
set(AMENDARA_WARNINGS -Wall -Wextra -Werror)

# CMake 3.25 with Ninja does not rerun AUTOMOC/AUTOUIC when a file is added to a globbed target, so a new
# form or test would miss its moc output. When a target's source list changes, its autogen time stamp is
# removed at configure time, which makes the next build run the autogen step again.
function(amendara_autogen_on_new_files target)
  get_target_property(srcs ${target} SOURCES)
  string(REPLACE ";" "\n" content "${srcs}\n")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

function(amendara_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  file(GLOB subsrcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/db/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/db/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ARG_UNPARSED_ARGUMENTS)
    list(APPEND srcs ${ARG_UNPARSED_ARGUMENTS})
  endif()
  if(NOT srcs AND NOT subsrcs)
    # A folder whose code has not been written yet still yields a library, so dependants link.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "namespace { [[maybe_unused]] int placeholder; }\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs} ${subsrcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # Forms inherit their generated ui_*.h, so code that uses a form (other libraries, tests) needs it too.
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  amendara_autogen_on_new_files(${name})
endfunction()

# One test executable per folder under tests/: every tst_*.cpp in the folder is compiled into it, each file
# registers its test class(es) with AMENDARA_TEST, and the shared main runs them all.
function(amendara_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  target_link_libraries(${name} PRIVATE amd_testsupport ${ARG_LIBS} Qt6::Test)
  amendara_autogen_on_new_files(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AMENDARA_SOURCE_DIR=${CMAKE_SOURCE_DIR};AMENDARA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 900)
endfunction()
