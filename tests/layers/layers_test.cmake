# Plants one include in a room's file and runs the build's include check on it: the layers'
# table must refuse each include against the arrows and let the others through.
include(${SOURCE_DIR}/cmake/layers.cmake)

# room | include line | refused?
set(cases
  "check|#include \"ui/steps.h\"|yes"
  "check|#include \"app/event_queue.h\"|yes"
  "check|#include \"platform/toolkit.h\"|yes"
  "check|#include \"platform/toolkit_core.h\"|yes"
  "check|#include \"platform/posix/posix_file_system.h\"|yes"
  "check|#include \"text/../ui/steps.h\"|yes"
  "check|#include <QString>|yes"
  "check|#include <windows.h>|yes"
  "check|#include \"text/number_read.h\"|no"
  "check|#include \"platform/file_system.h\"|no"
  "check|#include <vector>|no"
  "text|#include \"check/extraction.h\"|yes"
  "ui|#include \"app/main_sequence.h\"|yes"
  "ui|#include <QtWidgets/QWidget>|yes"
  "ui|#include \"platform/toolkit.h\"|no"
  "app|#include \"ui/steps.h\"|no"
  "app|#include \"cli/command.h\"|yes"
  "cli|#include \"ui/texts.h\"|yes"
  "cli|#include \"platform/posix/cp932_names.h\"|yes"
  "platform|#include \"check/run_check.h\"|yes"
  "platform/posix|#include \"platform/toolkit.h\"|yes"
  "platform/qt|#include <QWidget>|no"
  "platform/qt|#include \"app/main_sequence.h\"|yes"
  "platform/qt|#include <windows.h>|yes"
  "platform/win32|#include <shellapi.h>|no"
  "platform/win32|#include \"cli/output.h\"|yes")

set(file ${WORK_DIR}/planted.cpp)
set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 room)
  list(GET fields 1 line)
  list(GET fields 2 refused)
  file(WRITE ${file} "// planted\n${line}\n")
  set(system ${QVN_SYSTEM_${room}})
  if(NOT system)
    set(system none)
  endif()
  string(REPLACE ";" "|" uses "${QVN_USES_${room}}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOM=${room} "-DUSES=${uses}" -DSYSTEM=${system}
      -DFILES=${file} -DSTAMP=${WORK_DIR}/planted.stamp -P ${SOURCE_DIR}/cmake/check_includes.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(refused STREQUAL "yes" AND (status EQUAL 0 OR NOT out MATCHES "planted.cpp:2: includes"))
    string(APPEND failed "\n  ${room}: ${line} was let through")
  elseif(refused STREQUAL "no" AND NOT status EQUAL 0)
    string(APPEND failed "\n  ${room}: ${line} was refused: ${out}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "The include check got these wrong:${failed}")
endif()
