// Whole-file writes on POSIX: a regular file is replaced atomically by an unnamed file (a named
// temporary beside it where the file system has none) linked in when complete and durable, its
// folder synced after, or rewritten in place where its folder takes no new name; TERM, HUP and INT
// wait while a temporary has a name. Links are followed, devices and FIFOs written directly.
// Depends on the file-system seam only.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace qvn {

FsStatus open_posix_writer(const std::string& target_native, std::unique_ptr<FileWriter>& out);

}  // namespace qvn
