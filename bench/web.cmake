# web_bench.mjs: the page (make web, in the build's web/) in headless
# Chromium: frames per second unpaced and the share of one core paced, at
# the free firmware's prompt and on the machine benchmark's program.
add_custom_target(bench_web
  COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web_bench.mjs ${CMAKE_BINARY_DIR}/web ${CMAKE_BINARY_DIR}/roms
    ${MACHINE_WORKLOAD} 20
  DEPENDS firmware ${MACHINE_WORKLOAD} USES_TERMINAL)
add_dependencies(bench bench_web)
