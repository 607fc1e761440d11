# The layers: the folders of src/ include one another without circles (one,
# the processor and its bus, is allowed), and nothing under src/machine
# reaches outside it; read from this build's dependency files, so it runs
# after the build.
add_test(NAME include_circles COMMAND include_circles ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME include_circles_cases
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/layers/include_circles_test.sh $<TARGET_FILE:include_circles>
    ${CMAKE_CURRENT_SOURCE_DIR}/data/include_circles)
