# Plays a screenshot scenario in an empty folder, then compares its pictures with the references.
#   cmake -DROADVANE=… -DCOMPARE=… -DSCRIPT=… -DREFS=… -DOUT=… [-DREDRAW=1] -P check.cmake
# A folder of this run's own under OUT, so copies of the suite running at once never share one;
# it is kept only when the pictures differ.
string(RANDOM LENGTH 8 run)
set(OUT "${OUT}/${run}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${ROADVANE}" sim --check --fresh-data-dir --shots-dir "${OUT}" --script "${SCRIPT}"
                WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE played OUTPUT_QUIET)
if(NOT played EQUAL 0)
  message(FATAL_ERROR "the scenario ${SCRIPT} failed (${played})")
endif()
set(mode "")
if(REDRAW)
  set(mode "--redraw")
endif()
execute_process(COMMAND "${COMPARE}" "${REFS}" "${OUT}" ${mode} RESULT_VARIABLE compared)
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "pictures differ from their references (pictures in ${OUT})")
endif()
file(REMOVE_RECURSE "${OUT}")
