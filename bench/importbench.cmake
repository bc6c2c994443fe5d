# The deductee workbook import benchmark (run bench/run-import).
add_executable(importbench ${CMAKE_CURRENT_LIST_DIR}/importbench.cpp)
target_compile_options(importbench PRIVATE ${AMENDARA_WARNINGS})
target_compile_definitions(importbench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(importbench PRIVATE amd_deductee_edit amd_import)
