# The program's icons, rendered at build time from the one drawing resources/quorvane.svg:
# rsvg-convert (librsvg) draws each size, ImageMagick gathers sizes into a Windows .ico.

set(QVN_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/quorvane.svg)
find_program(QVN_RSVG_CONVERT rsvg-convert)
if(NOT QVN_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert, which renders the icons, is missing: Debian's librsvg2-bin "
    "(./setup.sh installs it)")
endif()

# Draws the icon at each size of ARGN as DIR/SIZExSIZE/apps/quorvane.png, the hicolor theme's
# layout, and names the files in OUT_VAR.
function(qvn_render_icons DIR OUT_VAR)
  set(pngs)
  foreach(size IN LISTS ARGN)
    set(folder ${DIR}/${size}x${size}/apps)
    add_custom_command(OUTPUT ${folder}/quorvane.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${QVN_RSVG_CONVERT} --width ${size} --height ${size} --output
        ${folder}/quorvane.png ${QVN_ICON_SVG}
      DEPENDS ${QVN_ICON_SVG} VERBATIM)
    list(APPEND pngs ${folder}/quorvane.png)
  endforeach()
  set(${OUT_VAR} ${pngs} PARENT_SCOPE)
endfunction()

# The Windows icon ICO: the sizes Explorer, the taskbar and the title bar ask for, each drawn
# for its size, with its transparency.
function(qvn_windows_icon ICO)
  # Debian's ImageMagick under its own name, past any other program called convert.
  find_program(QVN_IMAGEMAGICK NAMES convert-im6.q16 convert-im6 convert)
  if(NOT QVN_IMAGEMAGICK)
    message(FATAL_ERROR "ImageMagick, which makes the Windows icon, is missing: Debian's "
      "imagemagick (./setup.sh installs it)")
  endif()
  qvn_render_icons(${PROJECT_BINARY_DIR}/icon-sizes pngs 16 24 32 48 256)
  add_custom_command(OUTPUT ${ICO}
    COMMAND ${QVN_IMAGEMAGICK} ${pngs} ${ICO}
    DEPENDS ${pngs} VERBATIM)
endfunction()
