# The machine's own tests, built against src/machine alone: no host, no
# files, no Allegro (tests/machine; its support is not the unit tests').
file(GLOB MACHINE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/machine/*.cpp)
add_executable(machine_tests ${MACHINE_TEST_SOURCES})
target_link_libraries(machine_tests PRIVATE mo6machine GTest::gtest GTest::gtest_main)
add_test(NAME machine COMMAND machine_tests)
# The processor tests' helpers serve the unit tests of the program too.
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/machine)
