// The folder watch on Windows: ReadDirectoryChangesW on each folder, every one completing on one
// I/O completion port, which Ctrl+C (a console control event) wakes as well.
#pragma once

#include <memory>

#include "platform/folder_watch.h"

namespace qvn {

// From here until the watch is dropped, Ctrl+C and Ctrl+Break end wait() instead of the program;
// none, with `error` set, when the system refuses.
std::unique_ptr<FolderWatch> make_win32_watch(FsStatus& error);

}  // namespace qvn
