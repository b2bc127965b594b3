// The program's two windows and its save dialog, as data.
#pragma once

#include "platform/window_def.h"

namespace qvn {

const WindowDef& main_form();      // MAINFORM
const WindowDef& progress_form();  // FORM2
const SaveDialogDef& report_dialog();

}  // namespace qvn
