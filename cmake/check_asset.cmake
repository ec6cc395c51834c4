# Runs one asset generator into OUT_DIR and compares its outputs with DATA_DIR.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${TOOL} --out-dir ${OUT_DIR} ${ARGS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator ${TOOL} failed with ${rc}")
endif()
foreach(f IN LISTS OUTPUTS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT_DIR}/${f} ${DATA_DIR}/${f}
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "data/${f} differs from what the generator makes now; rerun it and commit")
  endif()
endforeach()
