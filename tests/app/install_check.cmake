# Installs the build into a fresh prefix and runs the installed program's harness on a scenario
# from `/`, so that nothing is found through the checkout or the working folder.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... [-DPREFIX=...] -DSCRIPT=... -P install_check.cmake
# Without PREFIX: a new folder under $TMPDIR, so copies of the suite running at once never share it.
if(NOT PREFIX)
  set(tmp "$ENV{TMPDIR}")
  if(NOT tmp)
    set(tmp /tmp)
  endif()
  string(RANDOM LENGTH 10 suffix)
  set(PREFIX "${tmp}/roadvane-install-check-${suffix}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(f games/roadvane share/roadvane/scenes share/applications/roadvane.desktop
          share/icons/hicolor/48x48/apps/roadvane.png share/icons/hicolor/256x256/apps/roadvane.png
          share/icons/hicolor/scalable/apps/roadvane.svg share/man/man6/roadvane.6.gz
          share/doc/roadvane/copyright share/doc/roadvane/changelog.gz)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
unset(ENV{ROADVANE_ASSETS})
execute_process(COMMAND "${PREFIX}/games/roadvane" sim --check --fresh-data-dir --script "${SCRIPT}"
                WORKING_DIRECTORY / RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed program failed (${ran}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PREFIX}/games/roadvane" --version WORKING_DIRECTORY / OUTPUT_VARIABLE version)
if(NOT version MATCHES "^roadvane [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed '${version}'")
endif()
# Only a build tree finds the build's assets: the installed program holds no path of the checkout.
file(STRINGS "${PREFIX}/games/roadvane" checkout LIMIT_COUNT 1 REGEX "${SOURCE_DIR}/assets")
if(checkout)
  message(FATAL_ERROR "the installed program names the checkout's assets: ${checkout}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
