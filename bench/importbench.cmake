# The deductee workbook import benchmark (run bench/run-import); its lean floor in plain C.
add_executable(importbench ${CMAKE_CURRENT_LIST_DIR}/importbench.cpp ${CMAKE_CURRENT_LIST_DIR}/leanimport.c)
target_compile_options(importbench PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${AMENDARA_WARNINGS}>
                                           $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Werror>)
target_compile_definitions(importbench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(importbench PRIVATE amd_deductee_edit amd_import PkgConfig::SQLCIPHER)
