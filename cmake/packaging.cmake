# The Debian package (cmake --build --preset linux --target package): the project's install
# rules, the desktop integration made here, and CPack's DEB generator. Linux only.

include(GNUInstallDirs)

set(QVN_DEB_MAINTAINER "Quorvane developers <quorvane@example.org>")
set(QVN_LINUX_RESOURCES ${PROJECT_SOURCE_DIR}/resources/linux)
set(QVN_DEB_FILES ${PROJECT_BINARY_DIR}/deb)

# The hicolor theme's icons: the drawing itself, and PNGs for the sizes menus and docks ask for.
include(${PROJECT_SOURCE_DIR}/cmake/icons.cmake)
qvn_render_icons(${QVN_DEB_FILES}/icons qvn_icons 16 22 24 32 48 64 128 256)

# The changelog and the README (the user's guide, with the JSON document's form), compressed as
# Debian wants; gzip -n keeps the name and time out of the stream, so every build gives the same
# bytes.
configure_file(${QVN_LINUX_RESOURCES}/changelog ${QVN_DEB_FILES}/changelog.Debian COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/README.md ${QVN_DEB_FILES}/README.md COPYONLY)
set(qvn_docs)
foreach(doc IN ITEMS changelog.Debian README.md)
  add_custom_command(OUTPUT ${QVN_DEB_FILES}/${doc}.gz
    COMMAND gzip -9nkf ${QVN_DEB_FILES}/${doc}
    DEPENDS ${QVN_DEB_FILES}/${doc}
    VERBATIM)
  list(APPEND qvn_docs ${QVN_DEB_FILES}/${doc}.gz)
endforeach()
add_custom_target(qvn_desktop_files ALL DEPENDS ${qvn_icons} ${qvn_docs})

# The copyright file in Debian's machine-readable form, its licence text taken from LICENSE.
set(QVN_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QVN_LICENSE})
if(EXISTS ${QVN_LICENSE})
  file(READ ${QVN_LICENSE} qvn_licence)
  string(REGEX MATCH "Copyright \\([cC]\\) ([^\n]+)" qvn_found "${qvn_licence}")
endif()
if(NOT qvn_found)
  message(FATAL_ERROR "LICENSE, which the copyright file is made from, is missing or names no "
    "holder (a line \"Copyright (c) YEAR NAME\")")
endif()
set(QVN_COPYRIGHT ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\([cC]\\) [^\n]+\n+" "" qvn_licence "${qvn_licence}")
string(STRIP "${qvn_licence}" qvn_licence)
string(REGEX REPLACE "\n\n+" "\n.\n" qvn_licence "${qvn_licence}")
string(REPLACE "\n" "\n " qvn_licence "${qvn_licence}")
set(QVN_LICENSE_TEXT " ${qvn_licence}")
configure_file(${QVN_LINUX_RESOURCES}/copyright.in ${QVN_DEB_FILES}/copyright @ONLY)

install(DIRECTORY ${QVN_DEB_FILES}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${QVN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QVN_LINUX_RESOURCES}/org.example.quorvane.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QVN_LINUX_RESOURCES}/quorvane.1 ${QVN_LINUX_RESOURCES}/quorvane-launcher.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QVN_DEB_FILES}/copyright ${qvn_docs} ${PROJECT_SOURCE_DIR}/resources/qvn-check.schema.json
  ${PROJECT_SOURCE_DIR}/resources/qvn-check-watch.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT ${QVN_DEB_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Manual pages go in compressed, as Debian's own packages carry them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress_manual_pages.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the font that stands in for MS PGothic, and Qt's Japanese dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"find the missing numbers in a run of numbered files
Quorvane lists the numbers missing from a run of serially numbered files,
such as scanned pages, photographs or rendered frames. Drop a folder on its
window, choose where the number stands in each file name, and it writes a
report of the missing numbers. The window offers three rules: leading (the
first run of digits), trailing (the run of digits before the last four
bytes, as before a three-letter extension) and position (the bytes between
two positions).

The command qvn-check makes the same check from scripts, with those three
rules and a fourth, frame (the last run of digits before the extension, as
render frames are numbered). It adds: each sequence of a folder checked on
its own, with its padding (--sequences); the ends a run should have (--first,
--last); numbers carried twice (--duplicates); trees of folders (-r);
listings of paths from find, tar or rclone (--names); gaps as ranges; the
window program's report file (--output); and JSON for other programs
(--json).")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/dist/")
include(CPack)
