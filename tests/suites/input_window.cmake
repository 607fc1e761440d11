# The Allegro host's keyboard and mouse in a real window under Xvfb, driven
# by xdotool: the positional key codes, the E0 twins, tap latching, and the
# mouse button queue.
add_executable(input_probe ${CMAKE_CURRENT_SOURCE_DIR}/window/input_probe.cpp)
target_link_libraries(input_probe PRIVATE mo6core)
add_test(NAME window_input
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/input_test.sh $<TARGET_FILE:input_probe>)
set_tests_properties(window_input PROPERTIES LABELS "window" TIMEOUT 120)
