// Every option of qvn-check in one table, which drives the parser, --help and the tests that hold
// the manual page and the completions against it; depends on check/ only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace qvn::cli {

// The parts of --help, in the order they are shown.
enum class HelpSection { where, what_checked, what_written };

struct OptionSpec {
  std::string_view name;   // the long name without "--"
  char short_name;         // 0 when there is none
  std::string_view value;  // the value's name in --help ("RULE"); empty for a flag
  HelpSection section;
  std::string_view help;  // its lines in --help, "\n" between them
  // Takes the option with its value ("" for a flag); false, with `error` set, to refuse it.
  bool (*take)(CheckOptions& o, const std::string& value, std::string& error);
};

std::span<const OptionSpec> option_table();

// The whole of --help, within 80 columns, in the language of the catalog in use.
std::string usage_text();

// Every English text that --help shows, each a key of the catalog.
std::vector<std::string_view> help_texts();

}  // namespace qvn::cli
