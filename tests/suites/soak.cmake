# The soak driver (make soak runs it; it is no test of ctest's: an hour of
# machine time is too long for every run).
add_executable(mo6soak ${CMAKE_CURRENT_SOURCE_DIR}/soak/soak.cpp)
target_link_libraries(mo6soak PRIVATE mo6core)
set_target_properties(mo6soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(mo6soak firmware)
