# The window's close button ends the program.
find_package(X11)
if(X11_FOUND)
  add_executable(close_window ${CMAKE_CURRENT_SOURCE_DIR}/window/close_window.cpp)
  target_link_libraries(close_window PRIVATE ${X11_LIBRARIES})
  target_include_directories(close_window PRIVATE ${X11_INCLUDE_DIR})
  add_test(NAME window_close
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/close_test.sh
      $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_close $<TARGET_FILE:close_window>)
  set_tests_properties(window_close PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
