# The 6809 vector runner (build/cpu_vectors FILE...) and its run on every
# vector file of tests/data/cpu-vectors.
add_executable(cpu_vectors ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cpu_vectors/json.cpp)
target_link_libraries(cpu_vectors PRIVATE mo6core)
set_target_properties(cpu_vectors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
file(GLOB CPU_VECTOR_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/cpu-vectors/*.jsonl)
add_test(NAME cpu_vectors COMMAND cpu_vectors ${CPU_VECTOR_FILES})
