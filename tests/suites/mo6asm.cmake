# mo6asm: the assembler's own tests, and a program assembled at build time by
# the tool itself, whose output files the tests read.
set(MO6ASM_FIXTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/mo6asm-fixture)
set(MO6ASM_FIXTURE_OUTPUTS ${MO6ASM_FIXTURE_DIR}/program.bin ${MO6ASM_FIXTURE_DIR}/program.s19
  ${MO6ASM_FIXTURE_DIR}/program.lst)
add_custom_command(OUTPUT ${MO6ASM_FIXTURE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MO6ASM_FIXTURE_DIR}
  COMMAND mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/mo6asm/program.asm -D ROWS=4
    --bin ${MO6ASM_FIXTURE_DIR}/program.bin --base 0x6000 --size 0x100 --fill 0xFF
    --s19 ${MO6ASM_FIXTURE_DIR}/program.s19 --list ${MO6ASM_FIXTURE_DIR}/program.lst
  DEPENDS mo6asm ${CMAKE_CURRENT_SOURCE_DIR}/mo6asm/program.asm ${CMAKE_CURRENT_SOURCE_DIR}/mo6asm/font.inc
  COMMENT "Assembling the mo6asm test program")
add_custom_target(mo6asm_fixture DEPENDS ${MO6ASM_FIXTURE_OUTPUTS})

file(GLOB MO6ASM_TEST_SOURCES CONFIGURE_DEPENDS mo6asm/*.cpp)
add_executable(mo6asm_tests ${MO6ASM_TEST_SOURCES} unit/support.cpp)
target_include_directories(mo6asm_tests PRIVATE unit)
target_link_libraries(mo6asm_tests PRIVATE mo6asm_lib mo6core GTest::gtest GTest::gtest_main)
target_compile_definitions(mo6asm_tests PRIVATE MO6_BINARY_DIR="${CMAKE_BINARY_DIR}"
  MO6ASM_FIXTURE_DIR="${MO6ASM_FIXTURE_DIR}" MO6ASM_TOOL="$<TARGET_FILE:mo6asm>"
  MO6ASM_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/mo6asm")
add_dependencies(mo6asm_tests mo6asm_fixture mo6asm)
add_test(NAME mo6asm COMMAND mo6asm_tests)

# Unit tests may write their machine-code fixtures in assembly (unit/assembled.h).
target_link_libraries(unit_tests PRIVATE mo6asm_lib)
