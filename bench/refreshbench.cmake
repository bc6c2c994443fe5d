# Refresh benchmark of the main window's change counters: run bench/run-refresh.
add_executable(refreshbench ${CMAKE_CURRENT_LIST_DIR}/refreshbench.cpp ${CMAKE_CURRENT_LIST_DIR}/benchstatement.h)
target_compile_options(refreshbench PRIVATE ${AMENDARA_WARNINGS})
target_link_libraries(refreshbench PRIVATE amd_window)
