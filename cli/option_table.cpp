#include "cli/option_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "text/number_read.h"

namespace qvn::cli {
namespace {

struct RuleName {
  Rule rule;
  const char* name;
};

constexpr std::array<RuleName, 4> kRuleNames{{
    {Rule::leading, "leading"},
    {Rule::trailing, "trailing"},
    {Rule::position, "position"},
    {Rule::frame, "frame"},
}};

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

bool take_rule(CheckOptions& o, const std::string& value, std::string& error) {
  for (const RuleName& r : kRuleNames) {
    if (value == r.name) {
      o.settings.rule = r.rule;
      o.rule_given = true;
      return true;
    }
  }
  error = "unknown rule '" + value + "' (leading, trailing, position or frame)";
  return false;
}

bool take_end(const char* name, const std::string& value, std::optional<std::int64_t>& end,
              std::string& error) {
  end = whole_number(value);
  if (!end) error = std::string("'") + name + "' takes a whole number, not '" + value + "'";
  return end.has_value();
}

template <bool CheckOptions::*Flag>
bool set(CheckOptions& o, const std::string& /*value*/, std::string& /*error*/) {
  o.*Flag = true;
  return true;
}

template <std::optional<std::string> CheckOptions::*Text>
bool keep(CheckOptions& o, const std::string& value, std::string& /*error*/) {
  o.*Text = value;
  return true;
}

template <bool CheckSettings::*Flag>
bool set_setting(CheckOptions& o, const std::string& /*value*/, std::string& /*error*/) {
  o.settings.*Flag = true;
  return true;
}

using S = HelpSection;

constexpr std::array<OptionSpec, 21> kOptions{{
    {"rule", 0, "RULE", S::where,
     "leading   the first run of digits (the default)\n"
     "trailing  the run of digits ending at or before the fifth\n"
     "          byte from the end (t05no32.dat gives 32)\n"
     "position  the bytes from --from, counted from the start, to\n"
     "          --to, counted from the end\n"
     "frame     the last run of digits before the extension, else\n"
     "          the last in the name (shot_v002.0001.exr gives 1,\n"
     "          page_10 gives 10); the default with --sequences",
     take_rule},
    {"from", 0, "TEXT", S::where, "first position for --rule position (default 5)",
     [](CheckOptions& o, const std::string& v, std::string&) {
       o.settings.positions.from = position_from(v);
       return true;
     }},
    {"to", 0, "TEXT", S::where,
     "last position, counted from the end, for --rule position (default 5)",
     [](CheckOptions& o, const std::string& v, std::string&) {
       o.settings.positions.to = position_from(v);
       return true;
     }},
    {"sequences", 0, "", S::what_checked,
     "check each sequence of a folder on its own: names that share the bytes before and after "
     "their number (beauty.0001.exr, depth.0001.exr); a name alone in its pattern is a "
     "single, and a folder is no frame",
     set_setting<&CheckSettings::sequences>},
    {"first", 0, "N", S::what_checked,
     "the run should start at N: numbers from N on are missing, and numbers found below N are "
     "reported as outside",
     [](CheckOptions& o, const std::string& v, std::string& e) {
       return take_end("--first", v, o.settings.expected.first, e);
     }},
    {"last", 0, "N", S::what_checked, "the run should end at N, likewise",
     [](CheckOptions& o, const std::string& v, std::string& e) {
       return take_end("--last", v, o.settings.expected.last, e);
     }},
    {"frames", 0, "LIST", S::what_checked,
     "the frames the run should hold, as 1-100, 1-10,20-30 or 1-100x2 (every second one): "
     "listed frames not found are missing, numbers found that are not listed are outside",
     [](CheckOptions& o, const std::string& v, std::string& e) {
       o.frames = parse_frames(v, e);
       return o.frames.has_value();
     }},
    {"duplicates", 0, "", S::what_checked,
     "list the numbers that more than one entry carries, with the entries",
     set_setting<&CheckSettings::duplicates>},
    {"recursive", 'r', "", S::what_checked,
     "check every folder under FOLDER as well, each on its own; symbolic links to folders are "
     "not followed",
     set<&CheckOptions::recursive>},
    {"names", 0, "FILE", S::what_checked,
     "check the paths listed in FILE (- for standard input), one per line, instead of folders: "
     "each path's last part is an entry's name, the rest its folder (find, tar tf or "
     "rclone lsf -R)",
     keep<&CheckOptions::names>},
    {"null", '0', "", S::what_checked,
     "the paths in FILE end with a NUL byte, not a newline (find -print0)",
     set<&CheckOptions::null_separated>},
    {"ranges", 0, "", S::what_written,
     "one line per gap (6-7 or 4) instead of one per number, with no bound on how many are "
     "missing (one per number stops at 1000000)",
     set<&CheckOptions::ranges>},
    {"frame-list", 0, "", S::what_written,
     "the missing numbers as one line per folder or sequence, 1-10,15,20-30, as render "
     "managers take them; prefixed by the folder or pattern where there can be several",
     set<&CheckOptions::frame_list>},
    {"quiet", 'q', "", S::what_written, "write nothing; the exit status tells",
     set<&CheckOptions::quiet>},
    {"explain", 'v', "", S::what_written,
     "tell on standard error, for each name, the number it gave or why it gave none",
     set<&CheckOptions::explain>},
    {"json", 0, "", S::what_written, "one JSON document with everything found (see the README)",
     set<&CheckOptions::json>},
    {"shard", 0, "", S::what_written,
     "with --json: add each folder's entries in short, so that documents of parts of one "
     "listing can be merged with --merge",
     set<&CheckOptions::shard>},
    {"merge", 0, "", S::what_written,
     "read the FILEs that --json --shard wrote over parts of one listing, in the listing's "
     "order, and report what one run over the whole listing finds",
     set<&CheckOptions::merge>},
    {"output", 0, "FILE", S::what_written,
     "write to FILE, replaced only when complete: the JSON document with --json; otherwise the "
     "report file of one folder (its path, then one number per line, Shift-JIS, CR LF); the "
     "path alone when nothing is missing, and left as it was after an error; - for standard "
     "output",
     keep<&CheckOptions::output>},
    {"help", 'h', "", S::what_written, "show this help and exit", set<&CheckOptions::help>},
    {"version", 0, "", S::what_written, "show the version and exit", set<&CheckOptions::version>},
}};

struct SectionText {
  HelpSection section;
  std::string_view heading;
};

constexpr std::array<SectionText, 3> kSections{{
    {S::where, "Where the number stands:"},
    {S::what_checked, "What is checked:"},
    {S::what_written, "What is written:"},
}};

constexpr std::string_view kHead =
    "Usage: qvn-check [OPTION]... FOLDER...\n"
    "   or: qvn-check [OPTION]... --names FILE\n"
    "   or: qvn-check [OPTION]... --merge FILE...\n"
    "Lists the serial numbers missing among the names of each FOLDER's entries.\n";

constexpr std::string_view kTail =
    "Exit status: 0 nothing missing (and with --duplicates no duplicate), 1 missing\n"
    "numbers or duplicates found, 2 error, 3 no entry yields a number. With several\n"
    "folders or sequences the most serious counts, in the order 2, 1, 0, 3.\n";

// Where the help of every option begins, and the column no line of it reaches.
constexpr std::size_t kHelpColumn = 20;
constexpr std::size_t kWidth = 80;

// One line of an option's help, broken between words to stay within the width; a line laid
// out by hand (the rules) already fits.
void append_wrapped(std::string& out, std::string_view line) {
  const std::string indent(kHelpColumn, ' ');
  const std::size_t room = kWidth - 1 - kHelpColumn;
  while (line.size() > room) {
    std::size_t cut = line.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = room;
    out.append(line.substr(0, cut)).append("\n").append(indent);
    line.remove_prefix(std::min(line.size(), cut + 1));
  }
  out.append(line);
}

void append_option(std::string& out, const OptionSpec& spec) {
  std::string term = "  ";
  if (spec.short_name != 0) term += std::string("-") + spec.short_name + ", ";
  term += "--" + std::string(spec.name);
  if (!spec.value.empty()) term += " " + std::string(spec.value);
  out += term;
  out += term.size() + 1 < kHelpColumn ? std::string(kHelpColumn - term.size(), ' ')
                                       : "\n" + std::string(kHelpColumn, ' ');
  std::string_view help = spec.help;
  for (std::size_t end = help.find('\n'); !help.empty(); end = help.find('\n')) {
    append_wrapped(out, help.substr(0, end));
    out += '\n';
    if (end == std::string_view::npos) break;
    out += std::string(kHelpColumn, ' ');
    help.remove_prefix(end + 1);
  }
}

}  // namespace

const char* rule_name(Rule rule) {
  for (const RuleName& r : kRuleNames) {
    if (r.rule == rule) return r.name;
  }
  return "none";
}

std::span<const OptionSpec> option_table() {
  return kOptions;
}

std::string usage_text() {
  std::string out(kHead);
  for (const SectionText& section : kSections) {
    out += "\n" + std::string(section.heading) + "\n";
    for (const OptionSpec& spec : kOptions) {
      if (spec.section == section.section) append_option(out, spec);
    }
  }
  return out + "\n" + std::string(kTail);
}

}  // namespace qvn::cli
