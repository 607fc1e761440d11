# Window tests of the menus: the real program in an Xvfb window, driven by
# xdotool and checked by screenshot and exit state (tests/window/menus_*.sh).
foreach(name main_menu tape_chooser cartridge options_pacing quit wide_accents language demo_chooser
    chooser_folders eject options_tape_volume)
  add_test(NAME window_menus_${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/window/menus_${name}.sh
      $<TARGET_FILE:mo6box> ${CMAKE_BINARY_DIR}/tests/window/menus_${name})
  set_tests_properties(window_menus_${name} PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
