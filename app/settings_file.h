// qvn.ini: one record of rule, report folder and the two positions, read at start-up and
// written at quit. Failures are FatalError with the step and code the fatal error report names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace qvn {

inline constexpr std::string_view kSettingsFileName = "qvn.ini";

struct Settings {
  float rule = 0;
  std::string report_dir;  // cp932, ends in the separator, or empty
  float pos_from = 0;
  float pos_to = 0;
};

// Reads the four fields in order; what follows the fourth is never read.
// Throws FatalError(31, 54) when the bytes end too early, FatalError(31, 58) for a bad number.
Settings parse_settings(std::string_view bytes);

// Throws FatalError at step 30 (63 missing, 75 no access) or 31.
Settings read_settings(FileSystem& fs, const std::filesystem::path& file);

struct SettingsRecord {
  float rule = 0;
  std::string report_dir;
  double pos_from = 0;
  double pos_to = 0;
};

// The record's bytes in the pieces that are handed to the file one by one, the end-of-file byte
// last. What the reader could not take back is written as 0 (a position beyond single precision)
// or left empty (a folder holding a double quote), so every record written reads back.
std::vector<std::string> settings_pieces(const SettingsRecord& record);

// Throws FatalError at step 57 (cannot open), 58 (cannot write) or 59 (cannot close).
void write_settings(FileSystem& fs, const std::filesystem::path& file,
                    const SettingsRecord& record);

}  // namespace qvn
