# make install and make uninstall into a temporary prefix.
add_test(NAME install
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/install_test)
set_tests_properties(install PROPERTIES TIMEOUT 60)
