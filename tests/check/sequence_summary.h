// Sequences written as one line each, for the tables of the check's tests.
#pragma once

#include <string>
#include <vector>

#include "check/folder_check.h"

namespace qvn::test {

// One line per sequence: pattern, smallest-largest, count, missing numbers, mixed padding; then
// one per single: "single", its name and number.
inline std::vector<std::string> summary(const FolderCheck& check) {
  std::vector<std::string> out;
  for (const Sequence& s : check.sequences) {
    std::string line = sequence_pattern(s) + " " + plain_serial_text(s.check.smallest) + "-" +
                       plain_serial_text(s.check.largest) + " n" +
                       std::to_string(s.check.serial_count);
    for_each_number(s.check.gaps, [&](SerialNumber n) { line += " -" + plain_serial_text(n); });
    for_each_number(s.check.outside, [&](SerialNumber n) { line += " +" + plain_serial_text(n); });
    for (const Duplicate& d : s.check.duplicates) line += " =" + plain_serial_text(d.number);
    if (s.mixed_padding) line += " mixed";
    out.push_back(line);
  }
  for (const Single& s : check.singles) {
    out.push_back("single " + s.name + " " + plain_serial_text(s.number));
  }
  return out;
}

}  // namespace qvn::test
