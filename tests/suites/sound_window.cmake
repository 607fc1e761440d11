# The real sound voice in the window program, with ALSA routed to a file.
add_executable(tone_tool ${CMAKE_CURRENT_SOURCE_DIR}/window/tone_tool.cpp)
add_test(NAME window_sound
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/sound_test.sh $<TARGET_FILE:mo6box> $<TARGET_FILE:tone_tool>)
# The library's ALSA module keeps a buffer to the end and is unloaded before
# the leak check can name it: leaks are checked by the other runs, not here.
set_tests_properties(window_sound PROPERTIES LABELS "window" TIMEOUT 120
  ENVIRONMENT "LSAN_OPTIONS=detect_leaks=0")
