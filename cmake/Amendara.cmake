# Shared build helpers. Every folder under src/ is one static library whose sources are the .cpp/.h/.ui
# files directly in that folder (sub-folders are libraries of their own).
set(AMENDARA_WARNINGS -Wall -Wextra -Werror)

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
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per folder under tests/: every tst_*.cpp in the folder is compiled into it, each file
# registers its test class(es) with AMENDARA_TEST, and the shared main runs them all.
function(amendara_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${AMENDARA_WARNINGS})
  target_link_libraries(${name} PRIVATE amd_testsupport ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;AMENDARA_SOURCE_DIR=${CMAKE_SOURCE_DIR};AMENDARA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 900)
endfunction()
