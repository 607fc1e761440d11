# fast_tape.sh: seconds from start to the loaded program's run in the window
# under Xvfb, fast tape loading off and on, on the demo tape and a 30 KB
# tape that mo6asm makes.
add_custom_target(bench_fast_tape
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fast_tape.sh $<TARGET_FILE:mo6box> $<TARGET_FILE:mo6asm>
    ${CMAKE_BINARY_DIR}/roms ${CMAKE_BINARY_DIR}/media/demo.k7 3
  DEPENDS mo6box mo6asm firmware demo_media USES_TERMINAL)
add_dependencies(bench bench_fast_tape)
