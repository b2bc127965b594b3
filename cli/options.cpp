#include "cli/options.h"

#include <limits>

#include "text/number_read.h"

namespace qvn {

const char* const kUsage =
    "Usage: qvn-check [OPTION]... FOLDER\n"
    "Lists the serial numbers missing among the names of FOLDER's entries.\n"
    "\n"
    "  --rule RULE     where the number stands in each name:\n"
    "                    leading   the first run of digits (default)\n"
    "                    trailing  the run of digits ending at or before the fifth byte from the\n"
    "                              end (t05no32.dat gives 32)\n"
    "                    position  the bytes from --from, counted from the start, to --to,\n"
    "                              counted from the end\n"
    "  --from TEXT     first position for --rule position (default 5)\n"
    "  --to TEXT       last position, counted from the end, for --rule position (default 5)\n"
    "  --output FILE   write the report file (folder, then one number per line, Shift-JIS,\n"
    "                  CR LF) instead of printing the numbers\n"
    "  --ranges        print one line per gap (6-7 or 4) instead of one per number\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0 nothing missing, 1 missing numbers found, 2 error, 3 no entry yields a\n"
    "number.\n";

namespace {

std::optional<Rule> rule_named(const std::string& name) {
  if (name == "leading") return Rule::leading;
  if (name == "trailing") return Rule::trailing;
  if (name == "position") return Rule::position;
  return std::nullopt;
}

// A position as typed into the window's boxes; beyond binary64 it lies beyond every name.
float position_from(const std::string& text) {
  const NumberRead r = read_number(text);
  return to_single(r.value);
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedOptions run() {
    CheckOptions o;
    std::vector<std::string> folders;
    bool options_done = false;
    for (index_ = 0; index_ < args_.size(); ++index_) {
      const std::string& arg = args_[index_];
      if (options_done || arg.size() < 2 || arg[0] != '-') {
        folders.push_back(arg);
      } else if (arg == "--") {
        options_done = true;
      } else if (!take_option(arg, o)) {
        return fail(error_.empty() ? "unknown option '" + arg + "'" : error_);
      }
    }
    if (o.help || o.version) return ParsedOptions{o, {}};
    if (folders.size() != 1)
      return fail(folders.empty() ? "no FOLDER given" : "more than one FOLDER given");
    o.folder = folders.front();
    return ParsedOptions{o, {}};
  }

 private:
  static ParsedOptions fail(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

  // The value of "--name VALUE" or "--name=VALUE".
  std::optional<std::string> value(const std::string& arg, const std::string& name) {
    if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
    if (arg != name) return std::nullopt;
    if (index_ + 1 >= args_.size()) {
      error_ = "option '" + name + "' needs a value";
      return std::nullopt;
    }
    return args_[++index_];
  }

  bool take_option(const std::string& arg, CheckOptions& o) {
    if (arg == "--help" || arg == "-h") return o.help = true;
    if (arg == "--version") return o.version = true;
    if (arg == "--ranges") return o.ranges = true;
    if (const auto v = value(arg, "--rule")) {
      const auto rule = rule_named(*v);
      if (!rule) error_ = "unknown rule '" + *v + "' (leading, trailing or position)";
      if (rule) o.rule = *rule;
      return rule.has_value();
    }
    if (const auto v = value(arg, "--from")) return (o.positions.from = position_from(*v), true);
    if (const auto v = value(arg, "--to")) return (o.positions.to = position_from(*v), true);
    if (const auto v = value(arg, "--output")) return (o.output = *v, true);
    return false;
  }

  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  std::string error_;
};

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
  return Parser(args).run();
}

}  // namespace qvn
