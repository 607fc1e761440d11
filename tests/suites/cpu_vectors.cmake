# The 6809 vector runner (build/cpu_vectors FILE...) and its run on every
# vector file of tests/data/cpu-vectors.
add_executable(cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/json.cpp)
target_link_libraries(cpu_vectors PRIVATE mo6core)
set_target_properties(cpu_vectors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
file(GLOB CPU_VECTOR_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/cpu-vectors/*.jsonl)
add_test(NAME cpu_vectors COMMAND cpu_vectors ${CPU_VECTOR_FILES})

# The runner itself: a wrong expectation and a malformed line are reported
# as failures, and the good vector next to them still passes.
add_test(NAME cpu_vectors_reports_failures
  COMMAND cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/fixtures/one_good_one_wrong.jsonl)
set_tests_properties(cpu_vectors_reports_failures PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL wrong-cc.*cc differs.*not a vector.*1 passed, 2 failed")
add_test(NAME cpu_vectors_exit_status_on_failures
  COMMAND cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/fixtures/one_good_one_wrong.jsonl)
set_tests_properties(cpu_vectors_exit_status_on_failures PROPERTIES WILL_FAIL TRUE)
