# The workbook reading benchmark (run bench/run-workbook).
add_executable(workbookbench ${CMAKE_CURRENT_LIST_DIR}/workbookbench.cpp)
target_compile_options(workbookbench PRIVATE ${AMENDARA_WARNINGS})
target_link_libraries(workbookbench PRIVATE amd_workbook PkgConfig::LIBZIP)
add_dependencies(workbookbench amendara-xlsread)
