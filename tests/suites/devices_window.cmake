# The Allegro host's keyboard, mouse and sound voice in real windows under
# Xvfb: input_probe reports the host's key and mouse state (driven by
# xdotool), window_tool writes test ROM images and measures WAV tones.
add_executable(input_probe ${CMAKE_CURRENT_SOURCE_DIR}/window/input_probe.cpp)
target_link_libraries(input_probe PRIVATE mo6core)
add_executable(window_tool ${CMAKE_CURRENT_SOURCE_DIR}/window/window_tool.cpp)

add_test(NAME window_input
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/input_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_input $<TARGET_FILE:input_probe> $<TARGET_FILE:window_tool>)

# With ALSA routed to a file for the sound test. The library's sound modules
# keep buffers to the end and are unloaded before the leak check can name
# them: leaks are checked by the headless runs, not by the window ones.
add_test(NAME window_sound
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/sound_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_sound $<TARGET_FILE:window_tool>)
set_tests_properties(window_input window_sound PROPERTIES LABELS "window" TIMEOUT 120
  ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")

# The emulator's own keys: pause, warp, scale, full screen, screenshots.
add_test(NAME window_hotkeys
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/hotkeys_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_hotkeys $<TARGET_FILE:input_probe>)
set_tests_properties(window_hotkeys PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)

# Chords shorter than a frame, sent with their own timing through XTEST.
if(TARGET X11::Xtst)
  add_executable(key_sender ${CMAKE_CURRENT_SOURCE_DIR}/window/key_sender.cpp)
  target_link_libraries(key_sender PRIVATE X11::X11 X11::Xtst)
  add_test(NAME window_short_chords
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/short_chords_test.sh
      $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_short_chords $<TARGET_FILE:mo6asm> $<TARGET_FILE:key_sender>)
  set_tests_properties(window_short_chords PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
