# The PAN screen benchmark (run bench/run-pan).
add_executable(panbench ${CMAKE_CURRENT_LIST_DIR}/panbench.cpp)
target_compile_options(panbench PRIVATE ${AMENDARA_WARNINGS})
target_compile_definitions(panbench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(panbench PRIVATE amd_deductee_pan)
