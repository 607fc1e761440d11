# What the desktop knows the window by: its class and icon.
add_test(NAME window_identity
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/identity_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_identity ${CMAKE_SOURCE_DIR}/docs/mo6box.png
    ${CMAKE_SOURCE_DIR}/docs/mo6box.desktop.in)
set_tests_properties(window_identity PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)

# Files dropped onto the window by a drag source of ours.
find_package(X11)
if(X11_FOUND)
  add_executable(xdnd_drop ${CMAKE_CURRENT_SOURCE_DIR}/window/xdnd_drop.cpp)
  target_link_libraries(xdnd_drop PRIVATE ${X11_LIBRARIES})
  target_include_directories(xdnd_drop PRIVATE ${X11_INCLUDE_DIR})
  add_test(NAME window_drops
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/drops_test.sh
      $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/window_drops $<TARGET_FILE:xdnd_drop>)
  set_tests_properties(window_drops PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
