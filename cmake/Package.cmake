# The Debian package (cpack -G DEB in a build without sanitizers): what `cmake --install`
# installs, under /usr, with dependencies read from the linked libraries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glider)
set(CPACK_PACKAGE_VERSION ${GLIDER_VERSION})
set(CPACK_PACKAGE_CONTACT ${GLIDER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the browser game Thornmere")
set(CPACK_PACKAGE_DESCRIPTION "Glider shows the game platform's login page in its own frameless, skinned
window, opens the game on the server the player chose and keeps it running in a
window that fills the work area, with a tray icon, a page menu and links to the
top-up page, customer service and the game's site.
.
The package also holds the client as a library (libconfig.so, with a header
and the pkg-config file glider-config) for host programs that run it with
StartGlider.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian puts games' programs in /usr/games, and this is a desktop (X11) client
# whose game runs on the platform's pages; the menu entry still files it under Game.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The skin's Chinese faces, the questions, menus and labels need a font covering Simplified
# Chinese (without one they are boxes), so one is a dependency; shlibdeps adds the libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-noto-cjk")
# Addresses open with xdg-open; the elevated upgrade start goes through pkexec.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
