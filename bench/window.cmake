# paced_window.sh: the window at the machine's own speed under Xvfb, as a
# share of one core, at the free firmware's prompt and on the machine
# benchmark's program (MACHINE_WORKLOAD, from machine.cmake). A minute long.
add_custom_target(bench_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/paced_window.sh $<TARGET_FILE:mo6box> ${CMAKE_BINARY_DIR}/roms
    ${MACHINE_WORKLOAD} 30
  DEPENDS mo6box firmware ${MACHINE_WORKLOAD} USES_TERMINAL)
add_dependencies(bench bench_window)
