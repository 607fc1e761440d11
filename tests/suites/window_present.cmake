# What a present converts and blits, read back from a real window.
add_executable(present_probe ${CMAKE_CURRENT_SOURCE_DIR}/window/present_probe.cpp)
target_link_libraries(present_probe PRIVATE mo6core)
add_test(NAME window_present
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/present_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_present $<TARGET_FILE:present_probe>)
set_tests_properties(window_present PROPERTIES LABELS "window" TIMEOUT 60 SKIP_RETURN_CODE 77)

# The window against headless screenshots after a mode, a palette and a
# border change.
add_test(NAME window_present_changes
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/present_changes_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_present_changes $<TARGET_FILE:mo6asm>)
set_tests_properties(window_present_changes PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)
