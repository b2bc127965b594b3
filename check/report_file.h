// The report file: the checked folder, then one missing number per line, CR LF, and 0x1A.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "check/pacer.h"
#include "check/run_check.h"
#include "platform/file_system.h"

namespace qvn {

// How far writing the report got: the phase that failed, with the file system's status.
struct [[nodiscard]] ReportWrite {
  enum class Phase { opening, folder_line, number_line, committing } phase = Phase::opening;
  FsStatus status;
  bool ok() const { return status.ok(); }
};

// The target is left as it was unless the whole file could be put in place.
[[nodiscard]] ReportWrite write_report(FileSystem& fs, const std::filesystem::path& target,
                                       std::string_view folder_cp932,
                                       const std::vector<NumberRange>& gaps, Pacer& pacer);

}  // namespace qvn
