# machine_bench: the whole machine headless, pacing off, on a program of ours
# (bench/machine_workload.asm, assembled by mo6asm into a monitor image) that
# switches display modes, changes colours and stores into screen memory
# every frame, against the same program assembled without them (the quiet
# frame). Prints its figures.
set(MACHINE_WORKLOAD ${CMAKE_CURRENT_BINARY_DIR}/machine_workload.bin)
add_custom_command(OUTPUT ${MACHINE_WORKLOAD}
  COMMAND mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/machine_workload.asm
    --bin ${MACHINE_WORKLOAD} --base 0xF000 --size 0x1000 --fill 0x12
  DEPENDS mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/machine_workload.asm
  COMMENT "Assembling the machine benchmark's program")
set(MACHINE_QUIET ${CMAKE_CURRENT_BINARY_DIR}/machine_quiet.bin)
add_custom_command(OUTPUT ${MACHINE_QUIET}
  COMMAND mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/machine_workload.asm -D QUIET=1
    --bin ${MACHINE_QUIET} --base 0xF000 --size 0x1000 --fill 0x12
  DEPENDS mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/machine_workload.asm
  COMMENT "Assembling the machine benchmark's quiet program")
add_executable(machine_bench ${CMAKE_CURRENT_SOURCE_DIR}/machine_bench.cpp)
target_link_libraries(machine_bench PRIVATE mo6core)
set_target_properties(machine_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(bench_machine
  COMMAND machine_bench ${MACHINE_WORKLOAD} ${MACHINE_QUIET}
  DEPENDS machine_bench ${MACHINE_WORKLOAD} ${MACHINE_QUIET} USES_TERMINAL)
add_dependencies(bench bench_machine)
