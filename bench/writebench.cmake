# The write benchmark of the correction statement writer (run bench/run-write).
add_executable(writebench ${CMAKE_CURRENT_LIST_DIR}/writebench.cpp)
target_compile_options(writebench PRIVATE ${AMENDARA_WARNINGS})
target_compile_definitions(writebench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(writebench PRIVATE amd_writer amd_main)
