// Whole-file writes on POSIX: a temporary file beside the target, renamed over it when complete.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace qvn {

FsStatus open_posix_writer(const std::string& target_native, std::unique_ptr<FileWriter>& out);

}  // namespace qvn
