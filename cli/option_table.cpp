/*
 * Keeps the command's options in one constant table, where each row joins a help text to the
 * function that takes the option's value. Such a function stores what it read in CheckOptions and
 * returns true, or returns false, with the error string there for the reason. The help is built
 * from the same rows, section by section and in table order, with each text passed through tr().
 * The English texts are therefore also the keys of a translation, and help_texts() hands out those
 * that the help uses.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "cli/messages.h"
#include "text/line_break.h"
#include "text/number_read.h"
#include "text/utf8.h"

namespace qvn::cli {
namespace {

struct RuleName {
  Rule rule;
  const char* name;
};

// Read in both directions: take_rule() goes from name to rule, rule_name() from rule to name. The
// help of --rule and the message in take_rule() spell the same names by hand, so a new rule has to
// be added there too.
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
  // std::from_chars takes a leading "-" but no "+", so the plus of "+7" is stepped over first.
  if (begin != end && *begin == '+') ++begin;
  std::int64_t value = 0;
  const auto r = std::from_chars(begin, end, value);
  // Empty text and a number too large for 64 bits fail through `ec`; "12a" and "1.5" parse their
  // first digits and fail because `ptr` stops short of the end.
  if (r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return value;
}

// Names match byte for byte, so "Frame" is unknown; a refused name leaves the rule as it was.
bool take_rule(CheckOptions& o, const std::string& value, std::string& error) {
  for (const RuleName& r : kRuleNames) {
    if (value == r.name) {
      o.settings.rule = r.rule;
      // Tells an explicit "--rule leading" from a rule nobody chose, which the value of `rule`
      // alone cannot show; the default differs with --sequences.
      o.rule_given = true;
      return true;
    }
  }
  error = trf("unknown rule '%1' (leading, trailing, position or frame)", {value});
  return false;
}

bool take_end(const char* name, const std::string& value, std::optional<std::int64_t>& end,
              std::string& error) {
  // Stored before it is judged: a refused value leaves `end` empty even if an earlier use of the
  // option had filled it, and of several good values the last one stays.
  end = whole_number(value);
  if (!end) error = trf("'%1' takes a whole number, not '%2'", {name, value});
  return end.has_value();
}

// A time without a change, in seconds ("30", "0.5"), up to a day.
bool take_idle(CheckOptions& o, const std::string& value, std::string& error) {
  double seconds = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // std::from_chars also reads "nan" and "inf". Written as !(seconds > 0), the test refuses NaN,
  // for which every comparison is false; infinity fails the upper bound.
  if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || !(seconds > 0) ||
      seconds > 86400) {
    error = "'--idle' takes a number of seconds above 0, up to 86400, not '" + value + "'";
    return false;
  }
  // Rounded to the nearest millisecond: "0.5" becomes 500.
  o.idle = std::chrono::milliseconds(std::llround(seconds * 1000));
  return true;
}

// The member is a template argument, so each use in the table is a plain function with the same
// signature as the others and needs no state of its own. The flag is only ever raised; giving the
// option twice changes nothing.
template <bool CheckOptions::*Flag>
bool set(CheckOptions& o, const std::string& /*value*/, std::string& /*error*/) {
  o.*Flag = true;
  return true;
}

// Takes any text, even an empty one, as the value; a later use of the option replaces it.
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

bool take_encoding(CheckOptions& o, const std::string& value, std::string& error) {
  o.encoding = encoding_named(value);
  if (!o.encoding) error = trf("unknown encoding '%1' (utf-8 or cp932)", {value});
  return o.encoding.has_value();
}

using S = HelpSection;

// The array's size has to follow the number of rows: too small does not compile, too large adds a
// blank row. Names stand without their dashes, a short name of 0 means none, and an empty value
// name shows none in the help. A newline inside a help text is a break that is kept; longer lines
// are wrapped when printed.
constexpr std::array<OptionSpec, 25> kOptions{{
    {"rule", 0, "RULE", S::where,
     "leading   the first run of digits (the default)\n"
     "trailing  the run of digits ending at or before the fifth\n"
     "          byte from the end (t05no32.dat gives 32)\n"
     "position  the bytes from --from, counted from the start, to\n"
     "          --to, counted from the end\n"
     "frame     the last run of digits before the extension, else\n"
     "          the last in the name (shot_v002.0001.exr gives 1,\n"
     "          page_10 gives 10), a \"-\" after \".\" or \"_\" its\n"
     "          sign (shot.-005.exr gives -5); the default with\n"
     "          --sequences",
     take_rule},
    {"from", 0, "TEXT", S::where, "first position for --rule position (default 5)",
     [](CheckOptions& o, const std::string& v, std::string&) {
       // No text is refused here: whatever read_number() makes of it becomes the position, and the
       // error string stays untouched.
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
       // The dashes are part of the name because it is quoted in the message as the user typed it.
       return take_end("--first", v, o.settings.expected.first, e);
     }},
    {"last", 0, "N", S::what_checked, "the run should end at N, likewise",
     [](CheckOptions& o, const std::string& v, std::string& e) {
       return take_end("--last", v, o.settings.expected.last, e);
     }},
    {"frames", 0, "LIST", S::what_checked,
     "the frames the run should hold, as 1-100, 1-10,20-30 or 1-100x2 (every second one), "
     "blanks and empty items passed over (1-10, 20-30); 10-1 and 20-1x-5 run down, -10--1 "
     "lies below zero, 1-10y3 holds the frames x3 leaves out, 1-10:3 all of 1-10: "
     "listed frames not found are missing, numbers found that are not listed are outside",
     [](CheckOptions& o, const std::string& v, std::string& e) {
       // parse_frames() gets the error string itself; an empty result is what marks the list as
       // refused.
       o.frames = parse_frames(v, e);
       return o.frames.has_value();
     }},
    {"duplicates", 0, "", S::what_checked,
     "list the numbers that more than one entry carries, with the entries",
     set_setting<&CheckSettings::duplicates>},
    {"empty", 0, "", S::what_checked,
     "list the numbers whose every entry is an empty file (zero bytes, as a failed render "
     "leaves them); an empty number is a finding, and --frame-list names it to render again",
     set_setting<&CheckSettings::empty>},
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
    {"watch", 0, "", S::what_checked,
     "follow the folders (trees with -r) as entries come and go, writing each change in what is "
     "missing (per sequence with --sequences), until the frames expected (--frames, or --first "
     "with --last) are all there, "
     "--idle passes, or Ctrl+C; then the report of that moment",
     set<&CheckOptions::watch>},
    {"idle", 0, "SECONDS", S::what_checked,
     "end --watch once SECONDS pass without an entry coming or going", take_idle},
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
    {"encoding", 0, "ENC", S::what_written,
     "text to a file or a pipe in utf-8 or cp932 (code page 932, a character it cannot hold "
     "written ?); by default utf-8, on Windows the console's code page; JSON is always utf-8",
     take_encoding},
    {"help", 'h', "", S::what_written, "show this help and exit", set<&CheckOptions::help>},
    {"version", 0, "", S::what_written, "show the version and exit", set<&CheckOptions::version>},
}};

struct SectionText {
  HelpSection section;
  std::string_view heading;
};

// The order here is the order in the help. Options of a section without a row here would be left
// out of usage_text().
constexpr std::array<SectionText, 3> kSections{{
    {S::where, "Where the number stands:"},
    {S::what_checked, "What is checked:"},
    {S::what_written, "What is written:"},
}};

// Looked up as one text, so a change to any character, even a line break, needs the same change in
// a catalog's English key. It goes through tr() and not format(), which is why the "%" of "%04d"
// is not doubled.
constexpr std::string_view kHead =
    "Usage: qvn-check [OPTION]... FOLDER...\n"
    "   or: qvn-check [OPTION]... --names FILE\n"
    "   or: qvn-check [OPTION]... --merge FILE...\n"
    "Lists the serial numbers missing among the names of each FOLDER's entries.\n"
    "A FOLDER that is not there but ends in a sequence pattern\n"
    "(render/shot.%04d.exr, shot.$F4.exr, shot.####.exr, shot.@@@@.exr; with the\n"
    "frames expected shot.1-100#.exr, shot.1-100%04d.exr or \"shot.%04d.exr 1-100\")\n"
    "checks that sequence alone, as --sequences reports one; frame -5 of %04d is\n"
    "-005, and printf's mark outranks $F, which outranks # and @ (icon@2x.%03d.png).\n";

// Like the head, printed without wrapping, so its lines are broken by hand.
constexpr std::string_view kTail =
    "Exit status: 0 nothing missing (and with --duplicates no duplicate, with\n"
    "--empty no empty number), 1 missing numbers, duplicates or empty numbers found,\n"
    "2 error, 3 no entry yields a number (where both ends are expected, a folder or\n"
    "pattern with none of the frames misses them all: 1). With several folders or\n"
    "sequences the most serious counts, in the order 2, 1, 0, 3.\n";

// Where the help of every option begins, and the column no line of it reaches.
constexpr std::size_t kHelpColumn = 20;
constexpr std::size_t kWidth = 80;

// One line of an option's help, broken to stay within the width; a line laid out by hand (the
// rules) already fits.
void append_wrapped(std::string& out, std::string_view line) {
  const std::string indent(kHelpColumn, ' ');
  // 80 - 1 - 20 leaves 59 columns for the text, so a full line ends one column short of the width.
  const std::size_t room = kWidth - 1 - kHelpColumn;
  // The line is cut at `end` and goes on at `next`, so whatever lies between the two is dropped.
  // Each cut must move `next` past 0, or the loop would not end.
  while (display_width(line) > room) {
    const LineBreak cut = break_within(line, room);
    out.append(line.substr(0, cut.end)).append("\n").append(indent);
    line.remove_prefix(cut.next);
  }
  out.append(line);
}

// Expects a help text that is not empty and does not end in a newline: the loop alone writes the
// line's end, and it indents the following line as soon as it meets a newline.
void append_option(std::string& out, const OptionSpec& spec) {
  std::string term = "  ";
  // The short name of --null is the character '0', not the value 0, so it is shown as "-0".
  if (spec.short_name != 0) term += std::string("-") + spec.short_name + ", ";
  term += "--" + std::string(spec.name);
  if (!spec.value.empty()) term += " " + std::string(spec.value);
  out += term;
  // At least two blanks part the term from its help: "  -r, --recursive" takes 17 columns and gets
  // 3. A term of 19 or more would have its help start on the next line.
  out += term.size() + 1 < kHelpColumn ? std::string(kHelpColumn - term.size(), ' ')
                                       : "\n" + std::string(kHelpColumn, ' ');
  std::string_view help = tr(spec.help);
  for (std::size_t end = help.find('\n'); !help.empty(); end = help.find('\n')) {
    // On the last line `end` is npos, and substr() then takes all that is left.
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
  // For a rule without a row; take_rule() does not accept this name.
  return "none";
}

// The span views a constant with static storage, so it stays valid as long as the program runs.
std::span<const OptionSpec> option_table() {
  return kOptions;
}

// Translated anew at each call, so use_catalog() has to come first for the help to appear in
// another language.
std::string usage_text() {
  std::string out(tr(kHead));
  for (const SectionText& section : kSections) {
    out += "\n" + std::string(tr(section.heading)) + "\n";
    // The whole table is walked for each section, so a section's rows need not stand together;
    // their order among themselves is kept.
    for (const OptionSpec& spec : kOptions) {
      if (spec.section == section.section) append_option(out, spec);
    }
  }
  return out + "\n" + std::string(tr(kTail));
}

// The head and tail come first, then the headings, then the options' helps in table order. The
// patterns given to trf() for error messages are not among them.
std::vector<std::string_view> help_texts() {
  std::vector<std::string_view> texts{kHead, kTail};
  for (const SectionText& section : kSections) texts.push_back(section.heading);
  for (const OptionSpec& spec : kOptions) texts.push_back(spec.help);
  return texts;
}

}  // namespace qvn::cli
