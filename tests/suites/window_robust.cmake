# Stop signals and a lost X server under a window run.
foreach(name stop_signals lost_display)
  add_test(NAME window_${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/${name}.sh
      $<TARGET_FILE:mo6box> ${CMAKE_BINARY_DIR}/tests/window/${name})
  set_tests_properties(window_${name} PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
