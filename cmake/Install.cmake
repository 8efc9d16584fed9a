# What `cmake --install` puts where (DESTDIR honoured): the program, the library with its
# header and pkg-config file for host programs, the menu entry, icons, AppStream metadata,
# the manual page and the package's documents.
include(GNUInstallDirs)
# Libraries go to lib/<multiarch>/ under any prefix, as Debian lays them out (GNUInstallDirs
# does so only under /usr).
set(GLIDER_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND GLIDER_LIBDIR STREQUAL "lib")
  set(GLIDER_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()

# The client version 3000 written with dots, the form the version file uses: 3.0.0.0.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/Settings.h GLIDER_VERSION REGEX "ClientVersion = [0-9]+")
string(REGEX REPLACE ".*= ([0-9]+).*" "\\1" GLIDER_VERSION "${GLIDER_VERSION}")
string(REGEX REPLACE "([0-9])" "\\1." GLIDER_VERSION "${GLIDER_VERSION}")
string(REGEX REPLACE "\\.$" "" GLIDER_VERSION "${GLIDER_VERSION}")

set(GLIDER_MAINTAINER "Glider developers <glider@example.org>" CACHE STRING
  "Maintainer named by the package and its changelog")

# A private folder: the name libconfig.so is taken in the library folder itself (Debian's
# libconfig-dev), and the library has no soname to be found by.
set(GLIDER_LIBRARY_DIR ${GLIDER_LIBDIR}/glider)
set(GLIDER_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/res/desktop)

install(TARGETS glider RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS config LIBRARY DESTINATION ${GLIDER_LIBRARY_DIR})
set(GLIDER_INSTALLED_TARGETS glider config)
# The package's prerm asks running clients to close through glider-ctl, when it is built.
if(TARGET glider-ctl)
  install(TARGETS glider-ctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND GLIDER_INSTALLED_TARGETS glider-ctl)
  set(GLIDER_CTL_MANUAL ${PROJECT_BINARY_DIR}/glider-ctl.1.gz)
endif()
install(FILES lib/start_glider.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glider)
file(RELATIVE_PATH GLIDER_PC_TO_PREFIX /p/${GLIDER_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" GLIDER_PC_TO_PREFIX "${GLIDER_PC_TO_PREFIX}")
configure_file(lib/glider-config.pc.in glider-config.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/glider-config.pc DESTINATION ${GLIDER_LIBDIR}/pkgconfig)

# The desktop's view of the program: application id "Thornmere", icon name "thornmere".
install(FILES ${GLIDER_DESKTOP_DIR}/Thornmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GLIDER_DESKTOP_DIR}/com.vemo.Thornmere.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icon group 151 at each size it holds (read from the PNG header), and the 256-pixel drawing.
function(glider_install_icon png)
  file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING ${header} 0 8 width)
  string(SUBSTRING ${header} 8 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${width}x${height}/apps
          RENAME thornmere.png)
endfunction()
file(STRINGS ${PROJECT_SOURCE_DIR}/res/glider/resources.txt GLIDER_ICON_LINES REGEX "^ICON[ \t]+151[ \t]")
foreach(line IN LISTS GLIDER_ICON_LINES)
  string(REGEX REPLACE "^ICON[ \t]+151[ \t]+" "" file "${line}")
  glider_install_icon(${PROJECT_SOURCE_DIR}/res/glider/${file})
endforeach()
glider_install_icon(${GLIDER_DESKTOP_DIR}/thornmere-256.png)

# Manual page and changelog, compressed without time stamps as Debian wants them.
configure_file(cmake/debian/changelog.in changelog @ONLY)
function(glider_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${source} ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()
glider_gzip(${GLIDER_DESKTOP_DIR}/glider.6 ${PROJECT_BINARY_DIR}/glider.6.gz)
glider_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/glider.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(GLIDER_CTL_MANUAL)
  glider_gzip(${GLIDER_DESKTOP_DIR}/glider-ctl.1 ${GLIDER_CTL_MANUAL})
  install(FILES ${GLIDER_CTL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(glider_install_files ALL
  DEPENDS ${PROJECT_BINARY_DIR}/glider.6.gz ${PROJECT_BINARY_DIR}/changelog.gz ${GLIDER_CTL_MANUAL})
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glider)

# What to build before installing without `all` (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY).
list(APPEND GLIDER_INSTALLED_TARGETS glider_install_files)
string(REPLACE ";" "\n" GLIDER_INSTALLED_TARGETS_TEXT "${GLIDER_INSTALLED_TARGETS}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/install-targets.txt CONTENT "${GLIDER_INSTALLED_TARGETS_TEXT}\n")
