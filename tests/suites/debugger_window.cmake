# The debugger in the real window under Xvfb, driven by xdotool: F10 shows the
# console, Escape stops an endless run, q brings the emulated screen back.
add_test(NAME window_debugger
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/debugger_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_debugger)
set_tests_properties(window_debugger PROPERTIES LABELS "window" TIMEOUT 180)
# A breakpoint set by name in the window's console stops the running machine.
add_test(NAME window_breakpoint
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/breakpoint_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_breakpoint)
set_tests_properties(window_breakpoint PROPERTIES LABELS "window" TIMEOUT 180)
# README's homebrew loop: --break on a label, a watchpoint, the cartridge
# assembled again under --watch, the points kept.
add_test(NAME window_homebrew_loop
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/homebrew_loop_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_homebrew_loop $<TARGET_FILE:mo6asm>
    ${CMAKE_SOURCE_DIR}/firmware ${CMAKE_BINARY_DIR}/roms)
set_tests_properties(window_homebrew_loop PROPERTIES LABELS "window" TIMEOUT 180)
