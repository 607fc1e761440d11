# What the desktop knows the window by: its class and icon.
add_test(NAME window_identity
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/identity_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_identity ${CMAKE_SOURCE_DIR}/docs/mo6box.png
    ${CMAKE_SOURCE_DIR}/docs/mo6box.desktop.in)
set_tests_properties(window_identity PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
