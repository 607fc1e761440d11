# The running machine in a real window under Xvfb: the picture of a headless
# run, scaled, with its border, for the 320 x 200 and the 640 x 480 screens.
add_test(NAME machine_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/machine_window_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/machine_window)
set_tests_properties(machine_window PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
