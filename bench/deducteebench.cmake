# The deductee screen benchmark (run bench/run-deductee).
add_executable(deducteebench ${CMAKE_CURRENT_LIST_DIR}/deducteebench.cpp)
target_compile_options(deducteebench PRIVATE ${AMENDARA_WARNINGS})
target_compile_definitions(deducteebench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(deducteebench PRIVATE amd_deductee_screen)
