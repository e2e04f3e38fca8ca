# The browser build (Emscripten): the same engine, scripts and harness as the desktop program,
# with the browser's platform layer, linked into build-web/roadvane.js + .wasm + .data beside
# the page of app/web. Included from the top-level CMakeLists when the toolchain is Emscripten.
set(ROADVANE_WEB_LIBS "$ENV{HOME}/.cache/roadvane-web/libs" CACHE PATH
    "WebAssembly builds of Bullet, FreeType, libpng, zlib, libjpeg-turbo and SQLite (tools/web/build-libs.sh)")
if(NOT EXISTS "${ROADVANE_WEB_LIBS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "No WebAssembly libraries in ${ROADVANE_WEB_LIBS}: run tools/web/build-libs.sh ${ROADVANE_WEB_LIBS}")
endif()

# The header-only libraries come from the machine's Debian packages; only their folders are
# linked in, since the rest of /usr/include is the desktop's C library.
set(WEB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(h glm nlohmann)
  if(NOT EXISTS "/usr/include/${h}")
    message(FATAL_ERROR "/usr/include/${h} is missing (tools/install-deps.sh)")
  endif()
  file(MAKE_DIRECTORY "${WEB_HOST_HEADERS}")
  file(CREATE_LINK "/usr/include/${h}" "${WEB_HOST_HEADERS}/${h}" SYMBOLIC)
endforeach()

# Assets live in the preloaded file system at /assets; the fonts beside them at their desktop path.
# The page has no build tree, no test sources and no program file of its own to point at.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/BuildInfo.h CONTENT
"#pragma once
// Written by CMake for the browser build.
#define ROADVANE_VERSION \"${PROJECT_VERSION}\"
#define ROADVANE_BUILD_ASSET_DIR \"/assets\"
#define ROADVANE_TEST_SOURCE_DIR \"\"
#define ROADVANE_BINARY \"\"
")
# Exceptions are caught (harness errors, JSON); the page has no threads.
add_compile_options(-fexceptions -Wno-unused-command-line-argument -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Desktop GL headers resolve to GLES 3 here, before Emscripten's own GL/ folder.
set(WEB_GL_INCLUDE "${CMAKE_SOURCE_DIR}/cmake/web/include")

function(web_lib name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${ROADVANE_WEB_LIBS}/lib/${file}")
endfunction()
web_lib(web_bullet_dynamics libBulletDynamics.a)
web_lib(web_bullet_collision libBulletCollision.a)
web_lib(web_linear_math libLinearMath.a)
web_lib(web_freetype libfreetype.a)
web_lib(web_png libpng16.a)
web_lib(web_jpeg libjpeg.a)
web_lib(web_z libz.a)
web_lib(web_sqlite libsqlite3.a)

# The engine without its desktop-only pieces, with the browser's beside it.
# Sources are globbed relative to the source tree, so the filters see only its own folders
# (a checkout may itself sit in a folder named web or engine).
file(GLOB_RECURSE WEB_ENGINE_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER WEB_ENGINE_SOURCES EXCLUDE REGEX
     "^engine/(net/CurlTransport|render/EglOffscreenContext|render/SdlWindowContext)\\.cpp$")
add_library(roadvane_engine STATIC ${WEB_ENGINE_SOURCES})
target_include_directories(roadvane_engine BEFORE PUBLIC ${WEB_GL_INCLUDE})
target_include_directories(roadvane_engine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_include_directories(roadvane_engine SYSTEM PUBLIC ${WEB_HOST_HEADERS})
target_include_directories(roadvane_engine SYSTEM PRIVATE ${ROADVANE_WEB_LIBS}/include ${ROADVANE_WEB_LIBS}/include/bullet
                           ${ROADVANE_WEB_LIBS}/include/freetype2)


file(GLOB_RECURSE WEB_GAME_SOURCES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX "(^|/)web/")
add_library(roadvane_game STATIC ${WEB_GAME_SOURCES})
target_link_libraries(roadvane_game PUBLIC roadvane_engine)

file(GLOB WEB_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/harness/*.cpp)
add_library(roadvane_harness STATIC ${WEB_HARNESS_SOURCES})
target_link_libraries(roadvane_harness PUBLIC roadvane_game)

file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.cpp)
set(WEB_APP_SHARED ${CMAKE_SOURCE_DIR}/app/GameHost.cpp ${CMAKE_SOURCE_DIR}/app/SimHarness.cpp ${CMAKE_SOURCE_DIR}/app/UiOverlayContext.cpp)
add_executable(roadvane ${WEB_APP_SOURCES} ${WEB_APP_SHARED})
set_target_properties(roadvane PROPERTIES SUFFIX ".js")
target_link_libraries(roadvane PRIVATE
  "-Wl,--whole-archive" roadvane_harness roadvane_game roadvane_engine "-Wl,--no-whole-archive"
  web_bullet_dynamics web_bullet_collision web_linear_math web_freetype web_png web_jpeg web_z web_sqlite)

# The page's one data file: the assets and the two fonts the UI draws with.
set(WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(WEB_EXPORTS "['_main','_roadvane_command','_roadvane_status','_roadvane_set_tilt','_roadvane_set_tilt_state','_malloc','_free']")
target_link_options(roadvane PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sFETCH=1 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=${WEB_EXPORTS}
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','FS','addRunDependency','removeRunDependency']"
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal -lhtml5.js "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans.ttf@${WEB_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${WEB_FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET roadvane APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/pre.js)

# The page and its files beside the program: the whole site is this folder.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/site/*)
list(FILTER WEB_PAGE_FILES EXCLUDE REGEX "/sw\\.js$")
set(WEB_PAGE_OUTPUTS "")
foreach(f ${WEB_PAGE_FILES})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${n} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${CMAKE_BINARY_DIR}/${n}
                     DEPENDS ${f} VERBATIM)
  list(APPEND WEB_PAGE_OUTPUTS ${CMAKE_BINARY_DIR}/${n})
endforeach()
add_custom_target(roadvane_site ALL DEPENDS ${WEB_PAGE_OUTPUTS})
add_dependencies(roadvane_site roadvane)
# The service worker, stamped with this build's id once the files it names are there.
add_custom_command(TARGET roadvane_site POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/app/web/site/sw.js -DDST=${CMAKE_BINARY_DIR}/sw.js
          -DDIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/web/WriteServiceWorker.cmake VERBATIM)
# Pre-compressed copies (gzip and brotli) beside the site's files, for tools/serve-web.sh and any
# server that sends such copies; only the copies older than their file are made again.
find_program(WEB_NODE node)
if(WEB_NODE)
  add_custom_command(TARGET roadvane_site POST_BUILD
    COMMAND ${WEB_NODE} ${CMAKE_SOURCE_DIR}/tools/web/compress.mjs ${CMAKE_BINARY_DIR}
            index.html roadvane-page.js roadvane.js roadvane.wasm roadvane.data manifest.webmanifest sw.js VERBATIM)
else()
  message(WARNING "No node: the site is built without its pre-compressed copies (tools/install-deps.sh --web)")
endif()

# The browser test: serves this folder on a loopback port and plays it in headless Chromium.
enable_testing()
add_test(NAME web_browser_play
         COMMAND node ${CMAKE_SOURCE_DIR}/tests/web/browser-play.mjs --site ${CMAKE_BINARY_DIR}
                 --out ${CMAKE_BINARY_DIR}/test-shots)
set_tests_properties(web_browser_play PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# A changed asset repacks the data file.
file(GLOB_RECURSE WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET roadvane APPEND PROPERTY LINK_DEPENDS ${WEB_ASSET_FILES})
