# Installs the program as a desktop program: the binary, its menu entry,
# its icon at every size, its manual page (made from --help) and its
# AppStream metadata, each in the usual place; and `cpack -G DEB` makes a
# Debian package of the same.
include(GNUInstallDirs)

set(ORB_APP_ID io.github.orb_intro.orb)
set(orb_packaging ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS orb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${orb_packaging}/orb.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${orb_packaging}/icons/orb-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orb.png)
endforeach()

configure_file(${orb_packaging}/${ORB_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/${ORB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${ORB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/orb.6
  COMMAND ${CMAKE_COMMAND} -DORB=$<TARGET_FILE:orb> -DOUT=${CMAKE_BINARY_DIR}/orb.6
          -DVERSION=${PROJECT_VERSION} -P ${orb_packaging}/make_manpage.cmake
  DEPENDS orb ${orb_packaging}/make_manpage.cmake
  COMMENT "Writing the manual page from --help")
add_custom_target(orb_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/orb.6)
install(FILES ${CMAKE_BINARY_DIR}/orb.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME orb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A 1990s PC intro, live on an emulated VGA")
set(CPACK_PACKAGE_CONTACT "orb developers <orb@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries it runs on (SDL2, libopenmpt, libpng), as dpkg-shlibdeps
# finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_GENERATOR DEB)
include(CPack)
