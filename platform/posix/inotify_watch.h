// The folder watch on Linux: inotify for the folders, and a signalfd for the signals that ask the
// program to end, so that both wake the one poll() and neither is missed between two calls.
#pragma once

#include <memory>

#include "platform/folder_watch.h"

namespace qvn {

// From here until the watch is dropped, INT, TERM and HUP are taken by wait() (one ignored at
// the start stays ignored); none, with `error` set, when the system refuses.
std::unique_ptr<FolderWatch> make_inotify_watch(FsStatus& error);

}  // namespace qvn
