# Load benchmark and the generator of large synthetic statements: run bench/run-load.
add_executable(tdsgen tdsgen.cpp)
target_compile_options(tdsgen PRIVATE ${AMENDARA_WARNINGS})
target_link_libraries(tdsgen PRIVATE Qt6::Core)

add_executable(loadbench loadbench.cpp)
target_compile_options(loadbench PRIVATE ${AMENDARA_WARNINGS})
target_link_libraries(loadbench PRIVATE amd_window)

# The floor of the load benchmark: the lean loader in plain C (loadbench runs it from its own folder).
add_executable(leanload leanload.c)
target_compile_options(leanload PRIVATE -Wall -Wextra -Werror)
target_link_libraries(leanload PRIVATE PkgConfig::SQLCIPHER)
add_dependencies(loadbench leanload)
