// What -v tells about each name: the number it gave, or why it gave none; needs check/ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/extraction.h"
#include "cli/output.h"

namespace qvn::cli {

struct NameTold {
  std::string_view name;
  bool passed_over = false;  // a folder where frames are files
  const std::optional<Extracted>& extracted;
  std::string_view pattern = {};  // the sequence pattern that alone picks the names, if any
};

// "PATH: 12" or "PATH: no number, WHY" on a line of its own; "." and ".." are not told.
void tell_name(Output& out, std::string_view folder, const NameTold& told, Rule rule);

}  // namespace qvn::cli
