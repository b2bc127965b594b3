// qvn.ini: one record of rule, report folder and the two positions, read at start-up and
// written at quit. A failure comes back as a value: what was being done, and the error code.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace qvn {

inline constexpr std::string_view kSettingsFileName = "qvn.ini";

// The error codes of a record that cannot be read; the fatal report shows them to users and
// their scripts, so they stay.
inline constexpr int kSettingsEndOfData = 54;  // the record ends before its last field
inline constexpr int kSettingsBadField = 58;   // a field is not a number where one belongs

struct [[nodiscard]] SettingsStatus {
  // What failed: opening the file to read it, reading its record, creating the new file,
  // writing a piece of the record, or closing it (the end-of-file byte and the commit).
  enum class Phase { none, open, read, create, write, close } phase = Phase::none;
  int code = 0;  // the file system's code, or one of the record's codes above
  std::string reason;
  bool ok() const { return phase == Phase::none; }
};

struct Settings {
  float rule = 0;
  std::string report_dir_cp932;  // ends in the separator, or empty
  float pos_from = 0;
  float pos_to = 0;
};

// Reads the four fields in order; what follows the fourth is never read. Fails in the read
// phase with kSettingsEndOfData when the bytes end too early, kSettingsBadField for a bad number.
SettingsStatus parse_settings(std::string_view bytes, Settings& out);

// Fails in the open phase (63 missing, 75 no access) or as parse_settings does.
SettingsStatus read_settings(FileSystem& fs, const std::filesystem::path& file, Settings& out);

struct SettingsRecord {
  float rule = 0;
  std::string report_dir_cp932;
  double pos_from = 0;
  double pos_to = 0;
};

// The record's bytes in the pieces that are handed to the file one by one, the end-of-file byte
// last. What the reader could not take back is written as 0 (a position beyond single precision)
// or left empty (a folder holding a double quote), so every record written reads back.
std::vector<std::string> settings_pieces(const SettingsRecord& record);

// Fails in the create, write or close phase with the file system's code.
SettingsStatus write_settings(FileSystem& fs, const std::filesystem::path& file,
                              const SettingsRecord& record);

}  // namespace qvn
