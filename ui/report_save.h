// The report saved where the user chose: made a full path, then written, a failure ending the
// program at the step that the fatal error report names. Depends on the engine and the
// file-system seam only.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "check/pacer.h"
#include "check/run_check.h"
#include "platform/file_system.h"

namespace qvn {

// The full path of the report written; throws FatalError with the step and code of a failure.
std::filesystem::path save_report(FileSystem& fs, const std::filesystem::path& chosen,
                                  std::string_view folder_cp932,
                                  const std::vector<NumberRange>& gaps, Pacer& pacer);

}  // namespace qvn
