# Keys recorded in the window replay headless to the same picture.
add_test(NAME window_record_keys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/record_keys_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_record_keys ${CMAKE_BINARY_DIR}/roms)
set_tests_properties(window_record_keys PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)

# A recording with the emulator's own keys (quick save and load, reset,
# rewind) replays headless to the same picture, RAM and snapshots.
add_test(NAME window_record_hotkeys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/record_hotkeys_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_record_hotkeys ${CMAKE_BINARY_DIR}/roms)
set_tests_properties(window_record_hotkeys PROPERTIES LABELS "window" TIMEOUT 240 SKIP_RETURN_CODE 77)
