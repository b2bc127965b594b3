# The rooms of the program and what each may include, in one table; qvn_library() builds a room's
# library and refuses, at build time, an include that runs against these arrows.
set(QVN_SEAM_FILES platform/file_system.h platform/folder_watch.h)
set(QVN_SEAM_TOOLKIT platform/toolkit.h platform/window_def.h)
set(QVN_USES_text text/)
set(QVN_USES_check check/ text/ ${QVN_SEAM_FILES})
set(QVN_USES_ui ui/ check/ text/ ${QVN_SEAM_FILES} ${QVN_SEAM_TOOLKIT} resources/version.h)
set(QVN_USES_app app/ ui/ check/ text/ ${QVN_SEAM_FILES} ${QVN_SEAM_TOOLKIT} resources/version.h)
set(QVN_USES_cli cli/ check/ text/ ${QVN_SEAM_FILES} resources/version.h)
set(QVN_USES_platform platform/toolkit_core.h text/ ${QVN_SEAM_FILES} ${QVN_SEAM_TOOLKIT})
set(QVN_USES_platform/headless platform/headless/ platform/toolkit_core.h text/ ${QVN_SEAM_TOOLKIT})
set(QVN_USES_platform/posix platform/posix/ text/ ${QVN_SEAM_FILES})
set(QVN_USES_platform/qt platform/qt/ platform/toolkit_core.h text/ ${QVN_SEAM_TOOLKIT}
  resources/qvn_icon.xpm)
set(QVN_USES_platform/win32 platform/win32/ platform/toolkit_core.h text/ ${QVN_SEAM_FILES}
  ${QVN_SEAM_TOOLKIT})
set(QVN_SYSTEM_platform/qt qt)
set(QVN_SYSTEM_platform/win32 win32)

# qvn_library(NAME ROOM SOURCES ... LINKS ...): the library of one room. Every header and source
# file of the room's folder (not its sub-folders) is checked against the room's table first.
function(qvn_library name room)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINKS")
  file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${room}/*.h
    ${PROJECT_SOURCE_DIR}/${room}/*.cpp)
  set(system ${QVN_SYSTEM_${room}})
  if(NOT system)
    set(system none)
  endif()
  qvn_include_check(${name} "${room}" "${QVN_USES_${room}}" ${system} "${files}")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE qvn_warnings)
  add_dependencies(${name} ${name}_layers)
endfunction()

function(qvn_include_check name room uses system files)
  string(REPLACE ";" "|" uses_arg "${uses}")
  string(REPLACE ";" "|" files_arg "${files}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layers)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOM=${room} "-DUSES=${uses_arg}" -DSYSTEM=${system}
      "-DFILES=${files_arg}" -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
      ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
    COMMENT "Checking the includes of ${room}/" VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${stamp})
endfunction()
