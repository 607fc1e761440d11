# A recorded window run through the debugger and the menus replays headless
# to the same picture and RAM.
add_test(NAME window_record_menus
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/record_menus_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_record_menus ${CMAKE_BINARY_DIR}/roms)
set_tests_properties(window_record_menus PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)
