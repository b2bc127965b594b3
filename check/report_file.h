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

// Throws FatalError: step 122 when the file cannot be opened, 123 or 125 when writing the
// folder line or a number line fails, 127 when the finished file cannot be put in place.
void write_report(FileSystem& fs, const std::filesystem::path& target,
                  std::string_view folder_cp932, const std::vector<NumberRange>& gaps,
                  Pacer& pacer);

// The whole file as bytes, for callers that want it in memory.
std::string report_bytes(std::string_view folder_cp932, const std::vector<NumberRange>& gaps);

}  // namespace qvn
