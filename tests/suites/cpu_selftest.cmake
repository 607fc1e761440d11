# A 6809 self-test of the arithmetic flags, assembled by mo6asm as a signed
# cartridge and run headless on the free firmware; the same program with one
# wrong expectation planted must fail at that check.
set(SELFTEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/selftest)
set(SELFTEST_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/selftest/cpu_flags.asm)
foreach(broken 0 1)
  set(cart ${SELFTEST_DIR}/cpu_flags_${broken}.m5)
  add_custom_command(OUTPUT ${cart}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SELFTEST_DIR}
    COMMAND mo6asm ${SELFTEST_SOURCE} -I ${CMAKE_SOURCE_DIR}/firmware -D BROKEN=${broken} --m5 ${cart}
    DEPENDS mo6asm ${SELFTEST_SOURCE} ${CMAKE_SOURCE_DIR}/firmware/hardware.inc
    COMMENT "Assembling the 6809 flag self-test (BROKEN=${broken})"
    VERBATIM)
  list(APPEND SELFTEST_CARTS ${cart})
endforeach()
add_custom_target(cpu_selftest ALL DEPENDS ${SELFTEST_CARTS})
add_dependencies(cpu_selftest firmware)

add_test(NAME cpu_selftest
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/selftest/run.sh $<TARGET_FILE:mo6box> ${CMAKE_BINARY_DIR}/roms
    ${SELFTEST_DIR}/cpu_flags_0.m5 ${SELFTEST_DIR}/run_0)
set_tests_properties(cpu_selftest PROPERTIES PASS_REGULAR_EXPRESSION "self-test passed")
add_test(NAME cpu_selftest_can_fail
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/selftest/run.sh $<TARGET_FILE:mo6box> ${CMAKE_BINARY_DIR}/roms
    ${SELFTEST_DIR}/cpu_flags_1.m5 ${SELFTEST_DIR}/run_1)
set_tests_properties(cpu_selftest_can_fail PROPERTIES
  PASS_REGULAR_EXPRESSION "check \\$04 failed: result \\$80, CC \\$0B, the data sheet's CC \\$09")
