# cpu_bench: the processor alone on the fixed workload, through the real
# memory paths. Prints one line of figures.
add_executable(cpu_bench ${CMAKE_CURRENT_SOURCE_DIR}/cpu_bench.cpp)
target_link_libraries(cpu_bench PRIVATE mo6core)
set_target_properties(cpu_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(bench_cpu
  COMMAND cpu_bench ${CMAKE_CURRENT_SOURCE_DIR}/workload.bin
  DEPENDS cpu_bench USES_TERMINAL)
add_dependencies(bench bench_cpu)
