/*
 * Builds a QIcon from XPM data compiled into the program.
 */
#include "platform/qt/qt_icon.h"

#include <QPixmap>

#include "resources/qvn_icon.xpm"

namespace qvn {

QIcon program_icon() {
  // A QPixmap needs the QApplication constructed first.
  return {QPixmap(qvn_icon_xpm)};
}

}  // namespace qvn
