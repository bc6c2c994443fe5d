# The challan screen benchmark (run bench/run-challan).
add_executable(challanbench ${CMAKE_CURRENT_LIST_DIR}/challanbench.cpp)
target_compile_options(challanbench PRIVATE ${AMENDARA_WARNINGS})
target_compile_definitions(challanbench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(challanbench PRIVATE amd_challan)
