# Every level file is a test of its own: `level_check.LevelNN` runs `fuseway check` on it and
# `level_win.LevelNN` has the autoplayer play it. The files are listed when CMake configures, with
# CONFIGURE_DEPENDS, so a level file added (or removed) under the folder makes the next build
# configure again and the next test run check and play it; nothing is relinked for it.
#
#   fw_add_level_tests(DIR CHECK WIN): DIR holds LevelNN.json files; CHECK is the fuseway binary,
#   WIN the test program that plays one level file, named by FUSEWAY_LEVEL_FILE.
function(fw_add_level_tests dir check win)
  file(GLOB files CONFIGURE_DEPENDS "${dir}/Level*.json")
  foreach(file ${files})
    get_filename_component(stem "${file}" NAME_WE)
    if(NOT stem MATCHES "^Level[0-9]+$")
      continue()
    endif()
    add_test(NAME level_check.${stem} COMMAND ${check} check "${file}")
    add_test(NAME level_win.${stem} COMMAND ${win})
    set_tests_properties(level_win.${stem} PROPERTIES
      ENVIRONMENT "FUSEWAY_LEVEL_FILE=${file};ASAN_OPTIONS=detect_leaks=1")
  endforeach()
endfunction()
