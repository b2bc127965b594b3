// The save dialog on Win32: GetSaveFileNameW set up from the definition, with room for the
// longest path the system takes. Wine's dialog keeps the path it builds in MAX_PATH characters
// and ends the program on a longer one, so a typed name that makes a longer path is taken here
// before the dialog sees it, with the dialog's own checks: the folder must exist, and a file
// there is replaced only after a question. Only the Windows front end includes this.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

#include "platform/window_def.h"

namespace qvn {

// The chosen path, or nothing for a cancel or a dialog that could not be shown. A name longer
// than even the system takes is told in a box while the dialog stays up.
std::optional<std::filesystem::path> run_save_dialog(HWND owner, const SaveDialogDef& def);

}  // namespace qvn
