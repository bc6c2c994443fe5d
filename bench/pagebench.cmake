# Page benchmark of the deductee list: run bench/run-page.
add_executable(pagebench pagebench.cpp)
target_compile_options(pagebench PRIVATE ${AMENDARA_WARNINGS})
target_link_libraries(pagebench PRIVATE amd_main amd_deductee_screen PkgConfig::SQLCIPHER)
target_compile_definitions(pagebench PRIVATE AMENDARA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
