# What `cmake --install` puts where, and the Debian package `cpack` makes of it.
#
# Layout (relative to the prefix): games/roadvane (Debian's place for games; a home install may
# choose bin with -DROADVANE_INSTALL_BINDIR=bin), share/roadvane (the assets, found as
# <exe>/../share/roadvane), the desktop entry, icons, the man page and the documents.
include(GNUInstallDirs)

set(ROADVANE_INSTALL_BINDIR games CACHE STRING "folder of the program under the install prefix")
# The package's maintainer: set it when configuring, e.g.
#   cmake -B build -DROADVANE_MAINTAINER="Ada Lovelace <ada@example.org>"
set(ROADVANE_MAINTAINER "Road Vane 3D developers <roadvane@example.org>" CACHE STRING
    "Maintainer of the Debian package: \"Name <address>\"")

set(docdir ${CMAKE_INSTALL_DATADIR}/doc/roadvane)
set(pkgdir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkgdir})

# Debian wants the changelog and the man page compressed, reproducibly (no name, no time stamp).
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${pkgdir}/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${pkgdir}/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${pkgdir}/changelog > ${pkgdir}/changelog.gz
                   DEPENDS ${pkgdir}/changelog VERBATIM)
add_custom_command(OUTPUT ${pkgdir}/roadvane.6.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/roadvane.6 > ${pkgdir}/roadvane.6.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/roadvane.6 VERBATIM)
add_custom_target(roadvane_package_files ALL DEPENDS ${pkgdir}/changelog.gz ${pkgdir}/roadvane.6.gz)

install(TARGETS roadvane RUNTIME DESTINATION ${ROADVANE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/roadvane)
install(FILES ${CMAKE_SOURCE_DIR}/app/roadvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/roadvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME roadvane.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/roadvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkgdir}/roadvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${pkgdir}/changelog.gz DESTINATION ${docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roadvane)
set(CPACK_PACKAGE_VENDOR "Road Vane 3D developers")
set(CPACK_PACKAGE_CONTACT "${ROADVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROADVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "truck-driving game in 3D")
# The long description (CPack puts the summary before it and indents each line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Drive a loaded truck through a town, rolling country, a port and a
mountain pass among traffic: pass the checkpoint and stop in the parking
bay before the time runs out, without losing the cargo on the bed. Some
levels end on foot at a house. Money earned buys further trucks in the
garage, and finished levels open the next ones.
.
The game draws with OpenGL 3.3 (Mesa's software renderer is enough) and
also runs headless: roadvane sim drives it by JSON commands, for
automated checks and a demo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no link names them: SDL opens libGL (window) and libEGL (offscreen),
# Mesa's drivers render, and the text is DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
# Folders in the package get the usual 0755 (CPack would take the umask of the build).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
