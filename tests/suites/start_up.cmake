# Start-up on a terminal: terminal_run gives the program a pseudo-terminal in
# the foreground or as a background job.
add_executable(terminal_run ${CMAKE_CURRENT_SOURCE_DIR}/window/terminal_run.cpp)
add_test(NAME window_start_key
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/start_key_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_start_key $<TARGET_FILE:terminal_run>)
set_tests_properties(window_start_key PROPERTIES LABELS "window" TIMEOUT 240 SKIP_RETURN_CODE 77)
