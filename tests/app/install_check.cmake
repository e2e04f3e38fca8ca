# Installs the build into a fresh prefix and runs the installed program's harness on a scenario
# from `/`, so that nothing is found through the checkout or the working folder.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSCRIPT=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(f bin/roadvane share/roadvane/scenes share/applications/roadvane.desktop
          share/icons/hicolor/192x192/apps/roadvane.png)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
unset(ENV{ROADVANE_ASSETS})
execute_process(COMMAND "${PREFIX}/bin/roadvane" sim --check --fresh-data-dir --script "${SCRIPT}"
                WORKING_DIRECTORY / RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed program failed (${ran}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PREFIX}/bin/roadvane" --version WORKING_DIRECTORY / OUTPUT_VARIABLE version)
if(NOT version MATCHES "^roadvane [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed '${version}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
