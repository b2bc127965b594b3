// The program icon QVN for the Qt front end, from resources/qvn_icon.xpm.
#pragma once

#include <QIcon>

namespace qvn {

QIcon program_icon();

}  // namespace qvn
