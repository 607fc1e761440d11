# The 6809 vector runner (build/cpu_vectors FILE...) and its run on every
# vector file of tests/data/cpu-vectors.
add_executable(cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/json.cpp)
target_link_libraries(cpu_vectors PRIVATE mo6core)
set_target_properties(cpu_vectors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# One test per file: public.jsonl (all eight CC bits against the data sheet)
# and hardware.jsonl (results measured on a real chip).
file(GLOB CPU_VECTOR_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/cpu-vectors/*.jsonl)
foreach(file ${CPU_VECTOR_FILES})
  get_filename_component(set ${file} NAME_WE)
  add_test(NAME cpu_vectors_${set} COMMAND cpu_vectors ${file})
endforeach()

# The runner itself: a wrong expectation and a malformed line are reported
# as failures, a flag that differs outside the vector's mask is not, and the
# good vectors next to them still pass; a file without a vector fails.
add_test(NAME cpu_vectors_reports_failures
  COMMAND cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/fixtures/one_good_one_wrong.jsonl)
set_tests_properties(cpu_vectors_reports_failures PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL wrong-cc.*cc differs.*not a vector.*2 passed, 2 failed")
add_test(NAME cpu_vectors_exit_status_on_failures
  COMMAND cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/fixtures/one_good_one_wrong.jsonl)
set_tests_properties(cpu_vectors_exit_status_on_failures PROPERTIES WILL_FAIL TRUE)
add_test(NAME cpu_vectors_fails_an_empty_file
  COMMAND cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/fixtures/empty.jsonl)
set_tests_properties(cpu_vectors_fails_an_empty_file PROPERTIES WILL_FAIL TRUE)
