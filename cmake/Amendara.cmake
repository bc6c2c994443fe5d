# Shared build helpers. Every folder under src/ is one static library and every folder under tests/ one test
# executable; each names its files in an explicit SOURCES list (a new file is added there).
set(AMENDARA_WARNINGS -Wall -Wextra -Werror)

# amendara_library(name SOURCES files... DEPS libraries...)
function(amendara_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "amendara_library(${name}) lists no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # Forms inherit their generated ui_*.h, so code that uses a form (other libraries, tests) needs it too.
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# amendara_test_folder(name SOURCES files... LIBS libraries...)
# One executable per folder under tests/: each tst_*.cpp registers its test class(es) with AMENDARA_TEST and
# the shared main runs them. CTest gets one entry per class (name.Class, run with -class Class), so a failure
# names its class and the classes run in parallel, each in a program folder of its own.
function(amendara_test_folder name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "amendara_test_folder(${name}) lists no SOURCES")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  target_link_libraries(${name} PRIVATE amd_testsupport ${ARG_LIBS} Qt6::Test)
  set(classes)
  foreach(src IN LISTS ARG_SOURCES)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} registrations REGEX "^[ \t]*AMENDARA_TEST\\(")
    foreach(line IN LISTS registrations)
      string(REGEX REPLACE "^[ \t]*AMENDARA_TEST\\(([A-Za-z0-9_]+)\\).*$" "\\1" class "${line}")
      list(APPEND classes ${class})
    endforeach()
  endforeach()
  if(NOT classes)
    message(FATAL_ERROR "${name} registers no test class")
  endif()
  foreach(class IN LISTS classes)
    add_test(NAME ${name}.${class} COMMAND ${name} -class ${class})
    set_tests_properties(${name}.${class} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AMENDARA_SOURCE_DIR=${CMAKE_SOURCE_DIR};AMENDARA_BINARY_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 900)
  endforeach()
endfunction()
