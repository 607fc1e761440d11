# The free firmware end to end: headless runs of the real program on the ROM
# images of build/roms and the demo media of build/media, a run that must
# fail (so that the checks can fail at all), and the window of `make run`
# under Xvfb.
add_executable(firmware_e2e ${CMAKE_CURRENT_SOURCE_DIR}/e2e/firmware_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/snapshot_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/support.cpp)
target_include_directories(firmware_e2e PRIVATE unit)
target_link_libraries(firmware_e2e PRIVATE mo6core GTest::gtest GTest::gtest_main)
target_compile_definitions(firmware_e2e PRIVATE MO6_BINARY_DIR="${CMAKE_BINARY_DIR}"
  MO6_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
add_dependencies(firmware_e2e mo6box firmware demo_media)
add_test(NAME firmware_e2e COMMAND firmware_e2e)
add_test(NAME firmware_harness_fails COMMAND firmware_e2e --gtest_also_run_disabled_tests
  --gtest_filter=Firmware.DISABLED_HarnessCanFail)
set_tests_properties(firmware_harness_fails PROPERTIES WILL_FAIL TRUE)
add_test(NAME firmware_window
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/firmware_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/firmware_window)
set_tests_properties(firmware_window PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(NAME firmware_window_joy
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/firmware_joy_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/firmware_window_joy)
set_tests_properties(firmware_window_joy PROPERTIES LABELS "window" TIMEOUT 180 SKIP_RETURN_CODE 77)
add_test(NAME firmware_window_fast_tape
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/fast_tape_test.sh
    $<TARGET_FILE:mo6box> ${CMAKE_CURRENT_BINARY_DIR}/firmware_window_fast_tape)
set_tests_properties(firmware_window_fast_tape PROPERTIES LABELS "window" TIMEOUT 120 SKIP_RETURN_CODE 77)
