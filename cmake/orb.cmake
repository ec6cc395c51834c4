# Helpers shared by the build of the show, its tools and its tests.

# orb_asset_check(TOOL <target> OUTPUTS <file>... [ARGS <arg>...])
# Registers a test that runs the generator into a fresh folder and compares
# every output with the committed copy in data/, so the two never drift.
function(orb_asset_check)
  cmake_parse_arguments(A "" "TOOL" "OUTPUTS;ARGS" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/regenerated/${A_TOOL})
  add_test(NAME regenerate_${A_TOOL}
    COMMAND ${CMAKE_COMMAND}
      -DTOOL=$<TARGET_FILE:${A_TOOL}>
      -DOUT_DIR=${out_dir}
      -DDATA_DIR=${CMAKE_SOURCE_DIR}/data
      "-DOUTPUTS=${A_OUTPUTS}"
      "-DARGS=${A_ARGS}"
      -P ${CMAKE_SOURCE_DIR}/cmake/check_asset.cmake)
endfunction()
