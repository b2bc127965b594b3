# The Debian package (cmake --build --preset linux --target package): the project's install
# rules, the desktop integration made here, and CPack's DEB generator. Linux only.

include(GNUInstallDirs)

set(QVN_DEB_MAINTAINER "Quorvane developers <quorvane@example.org>")
set(QVN_HOMEPAGE "https://quorvane.example.org/")
set(QVN_LINUX_RESOURCES ${PROJECT_SOURCE_DIR}/resources/linux)
set(QVN_DEB_FILES ${PROJECT_BINARY_DIR}/deb)

# The hicolor theme's icons, drawn from the XPM that the program and Windows' .ico use.
set(QVN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(qvn_icons)
foreach(size IN LISTS QVN_ICON_SIZES)
  list(APPEND qvn_icons ${QVN_DEB_FILES}/icons/${size}x${size}/apps/quorvane.png)
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${qvn_icons}
  COMMAND Python3::Interpreter ${QVN_LINUX_RESOURCES}/xpm_to_png.py
    ${PROJECT_SOURCE_DIR}/resources/qvn_icon.xpm ${QVN_DEB_FILES}/icons ${QVN_ICON_SIZES}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/qvn_icon.xpm ${QVN_LINUX_RESOURCES}/xpm_to_png.py
    ${PROJECT_SOURCE_DIR}/resources/windows/xpm_to_ico.py
  VERBATIM)

# gzip -n keeps the name and time out of the stream, so every build gives the same bytes.
configure_file(${QVN_LINUX_RESOURCES}/changelog ${QVN_DEB_FILES}/changelog.Debian COPYONLY)
add_custom_command(OUTPUT ${QVN_DEB_FILES}/changelog.Debian.gz
  COMMAND gzip -9nkf ${QVN_DEB_FILES}/changelog.Debian
  DEPENDS ${QVN_DEB_FILES}/changelog.Debian
  VERBATIM)
add_custom_target(qvn_desktop_files ALL DEPENDS ${qvn_icons} ${QVN_DEB_FILES}/changelog.Debian.gz)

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
install(FILES ${QVN_LINUX_RESOURCES}/org.example.quorvane.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QVN_LINUX_RESOURCES}/quorvane.1 ${QVN_LINUX_RESOURCES}/quorvane-launcher.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QVN_DEB_FILES}/copyright ${QVN_DEB_FILES}/changelog.Debian.gz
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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QVN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the font that stands in for MS PGothic, and Qt's Japanese dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"find the missing numbers in a run of numbered files
Quorvane lists the numbers missing from a run of serially numbered files,
such as scanned pages, photographs or rendered frames. Drop a folder on its
window, choose where the number stands in each file name (the first run of
digits, the run before a three-letter extension, or the bytes between two
positions), and it writes a report of the missing numbers.

The command qvn-check makes the same check from scripts.")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/dist/")
include(CPack)
