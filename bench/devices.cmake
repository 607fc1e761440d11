# devices_bench: the keyboard sampling and the sound mixer, per frame.
add_executable(devices_bench ${CMAKE_CURRENT_SOURCE_DIR}/devices_bench.cpp)
target_link_libraries(devices_bench PRIVATE mo6core)
set_target_properties(devices_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(bench_devices
  COMMAND devices_bench
  DEPENDS devices_bench USES_TERMINAL)
add_dependencies(bench bench_devices)
