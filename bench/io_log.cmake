# io_log_bench: a store loop to an unanswered I/O address, every store a
# line of Spy.txt, against the same loop storing to RAM.
add_executable(io_log_bench ${CMAKE_CURRENT_SOURCE_DIR}/io_log_bench.cpp)
target_link_libraries(io_log_bench PRIVATE mo6core)
set_target_properties(io_log_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(bench_io_log
  COMMAND io_log_bench
  DEPENDS io_log_bench USES_TERMINAL)
add_dependencies(bench bench_io_log)
