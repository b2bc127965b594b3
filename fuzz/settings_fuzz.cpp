// The settings reader on any bytes: it fails only as the fatal error report knows, and what it
// reads is written and read back unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  qvn::Settings s;
  if (const qvn::SettingsStatus read = qvn::parse_settings(bytes, s); !read.ok()) {
    if (read.phase != qvn::SettingsStatus::Phase::read ||
        (read.code != qvn::kSettingsEndOfData && read.code != qvn::kSettingsBadField)) {
      std::abort();
    }
    return 0;
  }
  if (s.report_dir_cp932.find('"') != std::string::npos) return 0;  // the writer never meets one
  std::string again;
  for (const std::string& piece :
       qvn::settings_pieces({s.rule, s.report_dir_cp932, s.pos_from, s.pos_to})) {
    again += piece;
  }
  qvn::Settings t;
  if (!qvn::parse_settings(again, t).ok()) std::abort();
  // Positions are written with 15 digits, which hold any binary32 value exactly; the rule with 6.
  if (t.report_dir_cp932 != s.report_dir_cp932 || t.pos_from != s.pos_from ||
      t.pos_to != s.pos_to) {
    std::abort();
  }
  // Six significant digits are off by at most half a unit in the sixth (5e-6 of the value), and
  // reading them back rounds again, through double precision to single: at most 2^-53 and 2^-24
  // of the result, or 2^-150 among the subnormals.
  const double written = 5e-6 * std::fabs(static_cast<double>(s.rule));
  const double read_back = (0x1p-24 + 0x1p-53) * std::fabs(static_cast<double>(t.rule)) + 0x1p-150;
  if (std::fabs(static_cast<double>(t.rule) - static_cast<double>(s.rule)) > written + read_back) {
    std::abort();
  }
  return 0;
}
