# Keys held over from a menu do not reach the machine (window_tool comes from
# devices_window.cmake).
add_test(NAME window_held_keys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/held_keys_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_held_keys $<TARGET_FILE:window_tool>)
set_tests_properties(window_held_keys PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)

# Messages on the picture, for each action.
add_test(NAME window_messages
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/messages_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_messages)
set_tests_properties(window_messages PROPERTIES LABELS "window" TIMEOUT 300 SKIP_RETURN_CODE 77)

# The picture of the keys over the free firmware and a machine that waits
# for keys (window_tool).
add_test(NAME window_key_picture
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/key_picture_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_key_picture $<TARGET_FILE:window_tool>)
set_tests_properties(window_key_picture PROPERTIES LABELS "window" TIMEOUT 300 SKIP_RETURN_CODE 77)

# The list of save slots with their pictures.
add_test(NAME window_slots
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/slots_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_slots)
set_tests_properties(window_slots PROPERTIES LABELS "window" TIMEOUT 300 SKIP_RETURN_CODE 77)
