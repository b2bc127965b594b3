#include "cli/options.h"

#include <array>
#include <charconv>

#include "text/number_read.h"

namespace qvn::cli {
namespace {

constexpr std::array<Rule, 4> kRules = {Rule::leading, Rule::trailing, Rule::position, Rule::frame};

std::optional<Rule> rule_named(const std::string& name) {
  for (const Rule rule : kRules) {
    if (name == rule_name(rule)) return rule;
  }
  return std::nullopt;
}

// A position as typed into the window's boxes; beyond binary64 it lies beyond every name.
float position_from(const std::string& text) {
  return to_single(read_number(text).value);
}

// A whole number that a 64-bit integer holds, with an optional sign, and nothing else.
std::optional<std::int64_t> whole_number(const std::string& text) {
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  std::int64_t value = 0;
  const auto r = std::from_chars(begin, end, value);
  if (r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return value;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedOptions run() {
    CheckOptions o;
    o.settings.positions = Positions{5, 5};
    bool options_done = false;
    bool rule_given = false;
    for (index_ = 0; index_ < args_.size(); ++index_) {
      const std::string& arg = args_[index_];
      if (options_done || arg.size() < 2 || arg[0] != '-') {
        o.folders.push_back(arg);
      } else if (arg == "--") {
        options_done = true;
      } else if (!take_option(arg, o, rule_given)) {
        return fail(error_.empty() ? "unknown option '" + arg + "'" : error_);
      }
    }
    if (o.help || o.version) return ParsedOptions{o, {}};
    if (o.settings.sequences && !rule_given) o.settings.rule = Rule::frame;
    if (const std::string why = conflict(o); !why.empty()) return fail(why);
    // Only where each missing number takes a line of its own (plain text, or the report file
    // that --output writes without --json) are there too many to list.
    if (o.json || (o.ranges && !o.output)) o.settings.missing_bound.reset();
    return ParsedOptions{o, {}};
  }

 private:
  static ParsedOptions fail(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

  static std::string conflict(const CheckOptions& o) {
    if (o.names && !o.folders.empty()) return "give either --names or FOLDER, not both";
    if (!o.names && o.folders.empty()) return "no FOLDER given";
    if (o.names && o.recursive) return "--recursive walks folders; a listing holds its own tree";
    if (o.null_separated && !o.names) return "--null goes with --names";
    const ExpectedRange& e = o.settings.expected;
    if (e.first && e.last && *e.first > *e.last) return "--first is greater than --last";
    const bool one_plain_folder = o.folders.size() == 1 && !o.recursive && !o.names &&
                                  !o.settings.sequences && !o.settings.duplicates;
    if (o.output && !o.json && !one_plain_folder) {
      return "--output without --json writes one folder's report file; give --json to write "
             "sequences, duplicates, trees or listings to a file";
    }
    return {};
  }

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

  static bool take_flag(const std::string& arg, CheckOptions& o) {
    const std::array<std::pair<const char*, bool*>, 10> flags = {{
        {"--help", &o.help},
        {"-h", &o.help},
        {"--version", &o.version},
        {"--ranges", &o.ranges},
        {"--sequences", &o.settings.sequences},
        {"--duplicates", &o.settings.duplicates},
        {"--json", &o.json},
        {"--recursive", &o.recursive},
        {"-r", &o.recursive},
        {"--null", &o.null_separated},
    }};
    for (const auto& [name, flag] : flags) {
      if (arg == name) return *flag = true;
    }
    return false;
  }

  bool take_end(const std::string& arg, const std::string& name, std::optional<std::int64_t>& end) {
    const auto v = value(arg, name);
    if (!v) return false;
    end = whole_number(*v);
    if (!end) error_ = "'" + name + "' takes a whole number, not '" + *v + "'";
    return end.has_value();
  }

  bool take_option(const std::string& arg, CheckOptions& o, bool& rule_given) {
    if (take_flag(arg, o)) return true;
    if (const auto v = value(arg, "--rule")) {
      const auto rule = rule_named(*v);
      if (!rule) error_ = "unknown rule '" + *v + "' (leading, trailing, position or frame)";
      if (rule) o.settings.rule = *rule;
      rule_given = true;
      return rule.has_value();
    }
    if (const auto v = value(arg, "--from"))
      return (o.settings.positions.from = position_from(*v), true);
    if (const auto v = value(arg, "--to"))
      return (o.settings.positions.to = position_from(*v), true);
    if (const auto v = value(arg, "--output")) return (o.output = *v, true);
    if (const auto v = value(arg, "--names")) return (o.names = *v, true);
    if (arg.rfind("--first", 0) == 0) return take_end(arg, "--first", o.settings.expected.first);
    if (arg.rfind("--last", 0) == 0) return take_end(arg, "--last", o.settings.expected.last);
    return false;
  }

  const std::vector<std::string>& args_;
  std::size_t index_ = 0;
  std::string error_;
};

}  // namespace

const char* rule_name(Rule rule) {
  switch (rule) {
    case Rule::leading:
      return "leading";
    case Rule::trailing:
      return "trailing";
    case Rule::position:
      return "position";
    case Rule::frame:
      return "frame";
    case Rule::none:
      break;
  }
  return "none";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  return Parser(args).run();
}

}  // namespace qvn::cli
