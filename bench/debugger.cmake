# debugger_bench: the debugger's long runs with their Escape poll, against the
# frame loop's bursts on the same workload.
add_executable(debugger_bench ${CMAKE_CURRENT_SOURCE_DIR}/debugger_bench.cpp)
target_link_libraries(debugger_bench PRIVATE mo6core)
set_target_properties(debugger_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(bench_debugger
  COMMAND debugger_bench ${CMAKE_CURRENT_SOURCE_DIR}/workload.bin
  DEPENDS debugger_bench USES_TERMINAL)
add_dependencies(bench bench_debugger)
