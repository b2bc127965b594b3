// The command line of qvn-check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/extraction.h"

namespace qvn {

struct CheckOptions {
  Rule rule = Rule::leading;
  Positions positions{5, 5};
  std::optional<std::string> output;
  bool ranges = false;
  bool help = false;
  bool version = false;
  std::string folder;
};

struct ParsedOptions {
  std::optional<CheckOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions parse_options(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace qvn
