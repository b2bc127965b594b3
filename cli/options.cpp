/*
 * Turns the argument list into one CheckOptions or one error text. Each argument is kept as an
 * operand or handed to the take function of its row in the option table, which writes into the
 * options. Once the whole list is read, contradictory combinations are refused, and then the
 * settings that depend on several options are filled in. A refused option leaves its text in
 * error_ and comes back as false, which ends the parse and drops whatever was gathered.
 */
#include "cli/options.h"

#include <algorithm>
#include <string_view>

#include "cli/messages.h"
#include "cli/option_table.h"

namespace qvn::cli {
namespace {

// The options whose long name `given` is, or begins, as getopt_long takes an unambiguous
// abbreviation.
std::vector<const OptionSpec*> long_matches(std::string_view given) {
  std::vector<const OptionSpec*> found;
  for (const OptionSpec& spec : option_table()) {
    // A whole name wins at once, so an option stays reachable even if its name begins another's.
    // "--frame" is no whole name and begins both --frames and --frame-list, so it comes back as
    // two matches.
    if (spec.name == given) return {&spec};
    if (spec.name.substr(0, given.size()) == given) found.push_back(&spec);
  }
  return found;
}

const OptionSpec* short_match(char given) {
  const auto table = option_table();
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const OptionSpec& spec) { return spec.short_name == given; });
  return it == table.end() ? nullptr : &*it;
}

std::string said(std::string_view english) {
  return std::string(tr(english));
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedOptions run() {
    CheckOptions o;
    // merge_conflict compares against these same fives to tell whether positions were given, so
    // both places must change together.
    o.settings.positions = Positions{5, 5};
    bool options_done = false;
    for (index_ = 0; index_ < args_.size(); ++index_) {
      const std::string& arg = args_[index_];
      // A lone "-" and an empty argument are shorter than two characters and count as operands, as
      // does everything after "--". Operands and options may be mixed.
      if (options_done || arg.size() < 2 || arg[0] != '-') {
        o.folders.push_back(arg);
      } else if (arg == "--") {
        options_done = true;
      } else if (!(arg[1] == '-' ? take_long(arg, o) : take_shorts(arg, o))) {
        return fail(error_);
      }
    }
    // Leaves before the conflict checks, so that --help works without a FOLDER; an unknown option
    // anywhere in the list has still been refused by then.
    if (o.help || o.version) return ParsedOptions{o, {}};
    // Done after the loop, when rule_given is final, so --rule and --sequences may come in either
    // order.
    if (o.settings.sequences) check_by_sequences(o);
    if (const std::string why = conflict(o); !why.empty()) return fail(why);
    // Only where each missing number takes a line of its own (plain text, or the report file
    // that --output writes without --json) are there too many to list.
    if (o.json || o.frame_list || (o.ranges && !o.output)) o.settings.missing_bound.reset();
    // Must follow conflict(), which would take the ends set here for a --first and --last given
    // beside --frames. It also follows the reset above, so that with --json the bound it saves is
    // already empty.
    if (o.frames) expect_frames(o, *o.frames);
    return ParsedOptions{o, {}};
  }

 private:
  static ParsedOptions fail(std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; }

  // --merge takes its check from the documents and only the forms of output from here.
  static std::string merge_conflict(const CheckOptions& o) {
    const CheckSettings& s = o.settings;
    const bool check_given = o.rule_given || s.sequences || s.duplicates || s.expected.first ||
                             s.expected.last || o.frames || o.names || o.recursive ||
                             o.null_separated || o.explain || o.shard || s.empty || o.watch ||
                             s.positions.from != 5 || s.positions.to != 5;
    if (check_given) {
      return said(
          "--merge checks as its documents were made; give only --json, --frame-list, "
          "--ranges, --quiet or --output with it");
    }
    // With --merge the operands in folders are the documents to merge.
    if (o.folders.empty()) return said("--merge needs the FILEs that --json --shard wrote");
    if (o.output && !o.json) return said("--merge writes to a file only as JSON; give --json");
    if (o.frame_list && o.json) return said("--frame-list and --json are two forms; give one");
    return {};
  }

  // Gives the text of the first contradiction found, or an empty string when the options agree.
  // Merging is judged apart because its operands are files and nearly all options about the check
  // are refused there.
  static std::string conflict(const CheckOptions& o) {
    if (o.merge) return merge_conflict(o);
    if (o.shard && !o.json) return said("--shard adds to the JSON document; give --json");
    if (o.shard && o.settings.empty) {
      return said("--shard carries names, not the lengths that --empty reads");
    }
    if (o.shard && o.watch) return said("--shard and --watch do not go together; give one");
    if (o.names && !o.folders.empty()) return said("give either --names or FOLDER, not both");
    // Past this line exactly one source is set, a listing or at least one folder, and the later
    // tests build on that.
    if (!o.names && o.folders.empty()) return said("no FOLDER given");
    if (o.names && o.recursive) {
      return said("--recursive walks folders; a listing holds its own tree");
    }
    if (o.null_separated && !o.names) return said("--null goes with --names");
    if (o.names && o.settings.empty) {
      return said("--empty reads the entries' lengths, which a listing of names does not give");
    }
    const ExpectedRange& e = o.settings.expected;
    // Equal ends pass as a range of one number: 10 and 10 is accepted, 10 and 9 is refused.
    if (e.first && e.last && *e.first > *e.last) return said("--first is greater than --last");
    if (o.frames && (e.first || e.last)) {
      return said("give either --frames or --first/--last, not both");
    }
    if (o.frame_list && o.json) return said("--frame-list and --json are two forms; give one");
    if (o.quiet && o.explain) {
      return said("--quiet and --explain ask for opposite things; give one");
    }
    const bool one_plain_folder = o.folders.size() == 1 && !o.recursive && !o.names &&
                                  !o.settings.sequences && !o.settings.duplicates &&
                                  !o.settings.empty;
    if (o.output && o.frame_list) return said("--frame-list writes to standard output");
    if (std::string why = watch_conflict(o); !why.empty()) return why;
    if (o.output && !o.json && !one_plain_folder) {
      return said(
          "--output without --json writes one folder's report file; give --json to write "
          "sequences, duplicates, empty numbers, trees or listings to a file");
    }
    return {};
  }

  static std::string watch_conflict(const CheckOptions& o) {
    if (o.idle && !o.watch) return said("--idle goes with --watch");
    if (!o.watch) return {};
    if (o.names) return said("--watch follows folders, not a listing");
    if (o.output) return said("--watch writes to standard output");
    return {};
  }

  // "--name", "--name VALUE" or "--name=VALUE", the name perhaps abbreviated.
  bool take_long(const std::string& arg, CheckOptions& o) {
    // The first '=' splits, so a value may hold more of them: "--output=a=b" has it at 8, which
    // gives the name "output" and the value "a=b". Without one, substr takes all the rest as the
    // name.
    const std::size_t equals = arg.find('=');
    const std::string given = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const std::vector<const OptionSpec*> found = long_matches(given);
    if (found.empty()) return refuse(trf("unknown option '%1'", {"--" + given}));
    if (found.size() > 1) {
      std::string names;
      for (const OptionSpec* spec : found) names += " '--" + std::string(spec->name) + "'";
      return refuse(trf("option '%1' is ambiguous; possibilities:%2", {"--" + given, names}));
    }
    const OptionSpec& spec = *found.front();
    const std::string name = "--" + std::string(spec.name);
    if (spec.value.empty()) {
      if (equals != std::string::npos) return refuse(trf("option '%1' takes no value", {name}));
      return spec.take(o, {}, error_);
    }
    // An empty value after '=' is passed on as it is, for the option itself to accept or refuse.
    if (equals != std::string::npos) return spec.take(o, arg.substr(equals + 1), error_);
    if (index_ + 1 >= args_.size()) return refuse(trf("option '%1' needs a value", {name}));
    // Moving index_ on uses up the next argument, so that run() does not read it again. It is
    // taken even when it begins with '-', which lets "--names -" mean standard input.
    return spec.take(o, args_[++index_], error_);
  }

  // "-r", "-h", or the two together: the short options are all flags.
  bool take_shorts(const std::string& arg, CheckOptions& o) {
    for (const char c : std::string_view(arg).substr(1)) {
      const OptionSpec* spec = short_match(c);
      // An option that needs a value is refused in its short form, since nothing here would fetch
      // the value.
      if (spec == nullptr || !spec->value.empty()) {
        return refuse(trf("unknown option '%1'", {"-" + std::string(1, c)}));
      }
      if (!spec->take(o, {}, error_)) return false;
    }
    return true;
  }

  bool refuse(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Held by reference: the vector must outlive the parser, as it does within parse_options.
  const std::vector<std::string>& args_;
  // Shared by run() and take_long(), which advances it over a separate value.
  std::size_t index_ = 0;
  std::string error_;
};

}  // namespace

void check_by_sequences(CheckOptions& o) {
  o.settings.sequences = true;
  if (!o.rule_given) o.settings.rule = Rule::frame;
}

void expect_frames(CheckOptions& o, const FrameList& frames) {
  // For frames 10 and 500 the expected range becomes 10 to 500. The bound is saved before it is
  // cleared; a second call on the same options would save the empty one.
  o.frames = frames;
  o.settings.expected = ExpectedRange{lowest_frame(frames), highest_frame(frames)};
  o.frames_bound = o.settings.missing_bound;
  o.settings.missing_bound.reset();
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  return Parser(args).run();
}

}  // namespace qvn::cli
