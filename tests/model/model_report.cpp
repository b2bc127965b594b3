/*
 * Works out what a check of named folders should yield: a status, and either a JSON document or
 * text. Control starts in answer, which turns away options that cannot be used, checks folder by
 * folder, folds the statuses into one and then renders the stored results. A folder is judged as
 * one run or split into sequences and singles by the text around each number, and both ways meet
 * in run_of. The checking and rendering halves read the same options, so they must be given the
 * same ones. Listings are first turned into folders by listed_folders, a separate entry point.
 */
#include "tests/model/model_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "resources/version.h"
#include "tests/model/model_read.h"

namespace qvn::model {
namespace {

using nlohmann::json;

// The order of seriousness for statuses: error, found, nothing missing, no numbers.
int rank(int status) {
  // Indexed by status, so only 0 to 3 may come in. Status 2 ranks highest and 3 lowest, which lets
  // 3 serve as the starting value when statuses are folded together.
  constexpr int kRanks[] = {1, 2, 3, 0};
  return kRanks[status];
}

// Folding 3, 0 and 1 in any order gives 1, since 1 outranks 0 and 0 outranks 3.
int more_serious(int a, int b) {
  return rank(a) >= rank(b) ? a : b;
}

const char* rule_name(Rule rule) {
  // Indexed by the enumerator's value, so each name must stand at the place its Rule has; a rule
  // added in the middle shifts the ones after it.
  constexpr const char* kNames[] = {"leading", "trailing", "position", "frame"};
  return kNames[static_cast<int>(rule)];
}

const char* outcome_name(Outcome outcome) {
  constexpr const char* kNames[] = {"no_numbers", "none_missing", "missing", "too_many",
                                    "too_large"};
  return kNames[static_cast<int>(outcome)];
}

// A number in the signed 64-bit range goes out as signed and a larger one as unsigned, so values
// up to 2^64 - 1 stay exact. Callers must not pass anything beyond those two ranges, as the cast
// would wrap.
json wide_json(Wide x) {
  if (x >= std::numeric_limits<std::int64_t>::min() &&
      x <= std::numeric_limits<std::int64_t>::max())
    return static_cast<std::int64_t>(x);
  return static_cast<std::uint64_t>(x);
}

// Whole values become JSON integers and the rest binary64 numbers read back from their decimal
// text. With one decimal, 20 % 10 is 0 and gives 2, while 15 leaves 5 and gives 1.5.
json number_json(Wide scaled_value, int decimals) {
  const Wide unit = power_of_ten(decimals);
  if (scaled_value % unit == 0) return wide_json(scaled_value / unit);
  return std::strtod(decimal_text(scaled_value, decimals).c_str(), nullptr);
}

json ranges_json(const std::vector<StepRange>& ranges, int decimals) {
  // Begun as an array so that no ranges give [] and not the null of a default json.
  json out = json::array();
  for (const StepRange& r : ranges) {
    out.push_back(
        {{"first", number_json(r.first, decimals)}, {"last", number_json(r.last, decimals)}});
  }
  return out;
}

// Tells whether smallest and largest mean anything. Where they don't, the JSON ends are null; a
// run with too many missing still has its ends.
bool has_ends(const RunResult& r) {
  return r.count > 0 && r.outcome != Outcome::no_numbers && r.outcome != Outcome::too_large;
}

// The frames expected, from --frames or the range form of the pattern given.
std::optional<FrameSet> expected_frames(const Options& o) {
  // A list given outright wins over the pattern's range. An unreadable list gives nullopt just as
  // an absent one does, so refused has to have turned such options away before this result is
  // relied on.
  std::optional<std::string> text = o.frames;
  if (!text && o.pattern) {
    if (const auto p = read_pattern(*o.pattern, o.pattern_forms)) text = p->range;
  }
  if (!text) return std::nullopt;
  return read_frame_list(*text, o.frame_forms, kLineBound);
}

// The ends a run is walked between: the frames' lowest and highest where frames are listed.
Expected ends_of(const Options& o) {
  const auto frames = expected_frames(o);
  // Listed frames replace the expected ends altogether. Both dereferences need a set with at least
  // one frame in it.
  return frames ? Expected{*frames->begin(), *frames->rbegin()} : o.expected;
}

// True for plain text, where range_lines writes a line for each number in a range. The other
// outputs write a range as one item, however long it is, and the run checks are told which case
// holds.
bool one_line_each(const Options& o) {
  return !o.ranges && !o.json && !o.frame_list;
}

RunResult run_of(const std::vector<RunEntry>& entries, const Options& o) {
  const auto frames = expected_frames(o);
  // Listed frames take the place of the expected ends here, so the two are not combined.
  // find_empty adds to a finished result and therefore comes after the check.
  RunResult r = frames ? check_frames(entries, *frames, o.duplicates, one_line_each(o))
                       : check_run(entries, o.expected, o.duplicates, one_line_each(o));
  if (o.empty) find_empty(r, entries);
  return r;
}

// A folder by sequences tells its sequences and singles; one of neither tells its own run.
bool told_by_sequences(const FolderResult& f, const Options& o) {
  return o.sequences && (!f.sequences.empty() || !f.singles.empty());
}

// Adds a run's keys to an object the caller has begun, so a plain folder and a sequence share one
// shape. The empty and duplicates keys appear only when asked for, whereas missing and outside are
// written even when they hold nothing.
void run_json(json& out, const RunResult& r, const Options& o) {
  out["outcome"] = outcome_name(r.outcome);
  out["status"] = r.status();
  out["count"] = r.count;
  out["first"] = has_ends(r) ? number_json(r.smallest, r.decimals) : json(nullptr);
  out["last"] = has_ends(r) ? number_json(r.largest, r.decimals) : json(nullptr);
  out["missing_count"] = wide_json(r.missing_count);
  out["missing"] = ranges_json(r.missing, r.decimals);
  out["outside_count"] = wide_json(r.outside_count);
  out["outside"] = ranges_json(r.outside, r.decimals);
  if (o.empty) {
    out["empty_count"] = wide_json(r.empty_count);
    out["empty"] = ranges_json(r.empty, r.decimals);
  }
  if (!o.duplicates) return;
  json list = json::array();
  for (const ModelDuplicate& d : r.duplicates) {
    json names = json::array();
    for (const std::string& n : d.names) names.push_back({{"name", n}});
    list.push_back({{"number", number_json(d.number, r.decimals)}, {"names", names}});
  }
  out["duplicates"] = list;
}

// The result stands in a printf-style pattern, where a lone % would begin a conversion: "50%_"
// becomes "50%%_".
std::string doubled_percent(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

// Padding 0 means plain %d. Head "shot.", padding 4 and tail ".exr" give "shot.%04d.exr".
std::string pattern(const ModelSequence& s) {
  const std::string number =
      s.padding > 0 ? "%0" + std::to_string(s.padding) + "d" : std::string("%d");
  return doubled_percent(s.head) + number + doubled_percent(s.tail);
}

json folder_json(const FolderResult& f, const Options& o) {
  json out = {{"path", f.path}};
  if (o.pattern) out["selection"] = *o.pattern;
  // Without sequences the run's keys, its status among them, sit on the folder itself and the
  // sequence keys are left out.
  if (!o.sequences) {
    run_json(out, f.run, o);
    return out;
  }
  out["status"] = f.status;
  json list = json::array();
  for (const ModelSequence& s : f.sequences) {
    json item = {{"pattern", pattern(s)},
                 {"head", s.head},
                 {"tail", s.tail},
                 {"padding", s.padding},
                 {"mixed_padding", s.mixed_padding}};
    run_json(item, s.run, o);
    list.push_back(item);
  }
  out["sequences"] = list;
  // With neither sequences nor singles to show, the folder can still miss expected frames:
  // check_folder then ran the expectation against no entries and left the result in f.run.
  if (!told_by_sequences(f, o) && f.run.outcome != Outcome::no_numbers) {
    out["missing_count"] = wide_json(f.run.missing_count);
    out["missing"] = ranges_json(f.run.missing, f.run.decimals);
  }
  json singles = json::array();
  for (const ModelSingle& s : f.singles) {
    singles.push_back({{"name", s.name}, {"number", number_json(s.number, s.decimals)}});
  }
  out["singles"] = singles;
  return out;
}

json document(const Answer& a, const Options& o) {
  json doc = {{"schema", 2},
              {"program", "qvn-check"},
              {"version", QVN_VERSION},
              {"rule", rule_name(o.rule)}};
  if (o.rule == Rule::position) {
    const Positions p = positions_of(o);
    // Widening binary32 to binary64 is exact, so the document shows the rounded position really
    // used: 5.1 as typed comes out as 5.099999904632568.
    doc["positions"] = {{"from", static_cast<double>(p.from)}, {"to", static_cast<double>(p.to)}};
  }
  const Expected ends = ends_of(o);
  // An end that was not given is written as null, so both keys are present in every document.
  doc["expected"] = {{"first", ends.first ? json(*ends.first) : json(nullptr)},
                     {"last", ends.last ? json(*ends.last) : json(nullptr)}};
  if (const auto frames = expected_frames(o)) {
    // Runs of consecutive frames: other spans for the same frames read as well.
    json items = json::array();
    for (const FrameItem& f : frame_runs(*frames)) {
      items.push_back({{"first", f.first}, {"last", f.last}, {"step", f.step}});
    }
    doc["expected"]["frames"] = items;
  }
  doc["sequences"] = o.sequences;
  doc["duplicates"] = o.duplicates;
  // Unlike sequences and duplicates above, which are written as true or false, these two keys are
  // left out when their option is not set.
  if (o.empty) doc["empty"] = true;
  if (o.names) doc["names"] = *o.names;
  json folders = json::array();
  for (const FolderResult& f : a.folders) folders.push_back(folder_json(f, o));
  doc["folders"] = folders;
  doc["status"] = a.status;
  return doc;
}

// JSON string quoting for names on text lines.
std::string quoted(const std::string& name) {
  // dump throws on bytes that are not valid UTF-8, so names must be valid UTF-8 by the time they
  // get here.
  return json(name).dump();
}

// A header or a pattern as the text output shows it: quoted where its bytes could pass for
// other lines (a control byte) or for a quoted text (a leading quote).
std::string shown(const std::string& text) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there, and
  // names outside ASCII would count as holding control bytes.
  const bool control = std::any_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return control || (!text.empty() && text.front() == '"') ? quoted(text) : text;
}

void range_lines(std::string& out, const std::vector<StepRange>& ranges, int decimals,
                 const std::string& prefix, bool as_ranges) {
  const Wide step = power_of_ten(decimals);
  for (const StepRange& r : ranges) {
    if (as_ranges) {
      out += prefix + decimal_text(r.first, decimals);
      if (r.last != r.first) out += "-" + decimal_text(r.last, decimals);
      out += "\n";
      continue;
    }
    // Steps by one whole number in scaled units and includes the last value: with one decimal, 15
    // to 35 writes lines for 15, 25 and 35, that is 1.5, 2.5 and 3.5.
    for (Wide v = r.first; v <= r.last; v += step) {
      out.append(prefix).append(decimal_text(v, decimals)).push_back('\n');
    }
  }
}

// Outside numbers with --ranges: three or more lone whole numbers at one step make one line,
// FIRST-LASTxSTEP, as the frames between those of 1-240x2 do.
void outside_lines(std::string& out, const std::vector<StepRange>& ranges, int decimals,
                   const std::string& prefix, bool as_ranges) {
  if (!as_ranges) return range_lines(out, ranges, decimals, prefix, as_ranges);
  const Wide unit = power_of_ten(decimals);
  std::size_t i = 0;
  while (i < ranges.size()) {
    std::size_t end = i + 1;
    // Only a single whole number can join a stepped line; a real range or a number with a fraction
    // ends the group and is written by itself.
    const auto lone = [&](std::size_t k) {
      return ranges[k].first == ranges[k].last && ranges[k].first % unit == 0;
    };
    // The first two numbers set the step, and the loop extends the group while the gap stays the
    // same. For 2, 4, 6, 9 the gaps are 2, 2, 3, so the group is the first three and the line
    // reads 2-6x2.
    if (lone(i) && i + 1 < ranges.size() && lone(i + 1)) {
      while (end < ranges.size() && lone(end) &&
             ranges[end].first - ranges[end - 1].first == ranges[i + 1].first - ranges[i].first) {
        ++end;
      }
    }
    // Only the first of a short group is written, so the second can still begin a group of its
    // own: 1, 3, 6, 9 writes 1, then 3-9x3.
    if (end - i < 3) {
      range_lines(out, {ranges[i]}, decimals, prefix, true);
      ++i;
      continue;
    }
    out += prefix + decimal_text(ranges[i].first, decimals) + "-" +
           decimal_text(ranges[end - 1].first, decimals) + "x" +
           wide_text((ranges[i + 1].first - ranges[i].first) / unit) + "\n";
    i = end;
  }
}

// Missing numbers come first and carry no word, while the other kinds are told apart by
// "duplicate", "empty" and "outside". Duplicate names are quoted, so blanks or line breaks inside
// them cannot be taken for separators.
void run_lines(std::string& out, const RunResult& r, const std::string& indent, bool as_ranges) {
  range_lines(out, r.missing, r.decimals, indent, as_ranges);
  for (const ModelDuplicate& d : r.duplicates) {
    out += indent + "duplicate " + decimal_text(d.number, r.decimals) + ":";
    for (const std::string& n : d.names) out += " " + quoted(n);
    out += "\n";
  }
  range_lines(out, r.empty, r.decimals, indent + "empty ", as_ranges);
  outside_lines(out, r.outside, r.decimals, indent + "outside ", as_ranges);
}

std::string summary(const ModelSequence& s, const Options& o) {
  const RunResult& r = s.run;
  // A pattern given by the user is shown as typed; otherwise it is rebuilt from the sequence's
  // parts.
  std::string out = shown(o.pattern ? *o.pattern : pattern(s)) + ": ";
  // Leaves before the ends and counts are used, since has_ends too treats them as meaningless for
  // this outcome.
  if (r.outcome == Outcome::too_large) return out + "numbers too large to hold exactly\n";
  if (r.count == 0) {
    out += "no entries, ";
  } else {
    out += decimal_text(r.smallest, r.decimals) + " to " + decimal_text(r.largest, r.decimals) +
           ", " + std::to_string(r.count) + (r.count == 1 ? " entry, " : " entries, ");
  }
  if (r.outcome == Outcome::too_many) return out + "too many missing\n";
  // Duplicates and empties are counted even at 0 once asked for, but outside numbers and mixed
  // padding are mentioned only when there are some. A line may read "a.%04d.exr: 1 to 10, 8
  // entries, 2 missing".
  const bool duplicates = o.duplicates;
  out += wide_text(r.missing_count) + " missing";
  if (duplicates) out += ", " + std::to_string(r.duplicates.size()) + " duplicated";
  if (o.empty) out += ", " + wide_text(r.empty_count) + " empty";
  if (!r.outside.empty()) out += ", " + wide_text(r.outside_count) + " outside";
  if (s.mixed_padding) out += ", mixed padding";
  return out + "\n";
}

// Decides whether a folder gets any text, its header included. Sequences and singles always do, as
// each has at least a line of its own; a plain run needs something to report.
bool has_lines(const FolderResult& f, const Options& o) {
  if (told_by_sequences(f, o)) return true;
  return !f.run.missing.empty() || !f.run.outside.empty() || !f.run.duplicates.empty() ||
         !f.run.empty.empty();
}

std::string text(const Answer& a, const Options& o) {
  std::string out;
  bool shown_any = false;
  for (const FolderResult& f : a.folders) {
    if (!has_lines(f, o)) continue;
    // The blank line goes between folders that print, so one skipped at the start leaves no empty
    // line at the top.
    if (o.headed) out += std::string(shown_any ? "\n" : "") + shown(f.path) + ":\n";
    shown_any = true;
    if (!told_by_sequences(f, o)) {
      run_lines(out, f.run, "", o.ranges);
      continue;
    }
    for (const ModelSequence& s : f.sequences) {
      out += summary(s, o);
      run_lines(out, s.run, "  ", o.ranges);
    }
    for (const ModelSingle& s : f.singles) {
      out += "single " + decimal_text(s.number, s.decimals) + ": " + quoted(s.name) + "\n";
    }
  }
  return out;
}

// The frames to render again: the missing ones and, in a run of whole numbers, the empty ones.
std::vector<StepRange> to_render(const RunResult& r) {
  // With decimals, or with no empty files, the missing ranges are already the answer. Past this
  // point a scaled value is the whole number itself, which is why stepping by 1 below is right.
  if (r.decimals > 0 || r.empty.empty()) return r.missing;
  // The set sorts the two lists into one and drops repeats, so the loop after it only has to join
  // neighbours: missing 3-4 and 8 with empty 5 gives 3-5 and 8.
  std::set<Wide> frames;
  for (const auto* list : {&r.missing, &r.empty}) {
    for (const StepRange& range : *list) {
      for (Wide v = range.first; v <= range.last; ++v) frames.insert(v);
    }
  }
  std::vector<StepRange> out;
  for (const Wide v : frames) {
    if (!out.empty() && out.back().last + 1 == v) {
      out.back().last = v;
    } else {
      out.push_back(StepRange{v, v});
    }
  }
  return out;
}

// --frame-list: a line per run that misses frames, named where more than one line could come.
std::string frame_list(const Answer& a, const Options& o) {
  std::string out;
  const auto line = [&](const std::string& prefix, const RunResult& r) {
    const std::vector<StepRange> frames = to_render(r);
    // A run with nothing to render writes no line at all, so a complete sequence leaves no trace
    // in the list.
    if (frames.empty()) return;
    out +=
        (prefix.empty() ? "" : shown(prefix) + ": ") + ranges_text(frames, r.decimals, ",") + "\n";
  };
  for (const FolderResult& f : a.folders) {
    const std::string path = o.headed ? f.path : std::string();
    if (!told_by_sequences(f, o)) {
      line(path, f.run);
      continue;
    }
    // A lone sequence without folder headers is written as bare frames. Otherwise each line is
    // named by folder path and pattern, with a slash put between them only where the path is not
    // empty and does not end in one.
    const bool named = o.headed || f.sequences.size() > 1;
    for (const ModelSequence& s : f.sequences) {
      std::string prefix;
      if (named) {
        prefix = path.empty() || path.back() == '/' ? path : path + "/";
        prefix += o.pattern ? *o.pattern : pattern(s);
      }
      line(prefix, s.run);
    }
  }
  return out;
}

// What a sequence gathers while its entries come in.
struct Gathered {
  std::vector<RunEntry> entries;
  std::map<std::size_t, int> padded;  // width -> entries
  // 0 means no unpadded entry so far.
  std::size_t narrowest_unpadded = 0;
};

// The width most entries are padded to (the wider on a tie), and whether any entry disagrees.
void settle_padding(ModelSequence& s, const Gathered& g) {
  int most = 0;
  for (const auto& [width, entries] : g.padded) {
    // Widths come in ascending order, so >= lets the wider one win a tie: two entries at width 3
    // and two at width 4 settle on 4.
    if (entries >= most) {
      most = entries;
      s.padding = width;
    }
  }
  // An unpadded number disagrees only when it is narrower than the padding. Beside 0001, 12 makes
  // the padding mixed, but 12345 does not, as %04d writes it the same way.
  s.mixed_padding = g.padded.size() > 1 ||
                    (s.padding > 0 && g.narrowest_unpadded > 0 && g.narrowest_unpadded < s.padding);
}

// Each name with the number it yields: by the rule, or by fitting the pattern given.
std::vector<std::pair<Name, Found>> numbered(const Folder& folder, const Options& o, Positions p) {
  // Names that yield no number, or do not fit the pattern, are left out here and take no further
  // part in the sequences.
  std::vector<std::pair<Name, Found>> out;
  const auto pattern =
      o.pattern ? read_pattern(*o.pattern, o.pattern_forms) : std::optional<ModelPattern>();
  for (const Name& n : folder.names) {
    if (!pattern) {
      if (const auto f = find_number(n, o.rule, p, o.pattern_forms.negative_frames)) {
        out.emplace_back(n, *f);
      }
      continue;
    }
    const auto fit = fit_pattern(*pattern, n.utf8, o.pattern_forms);
    if (!fit) continue;
    Found f;
    f.value = Value{false, Decimal{fit->frame, 0}};
    f.begin = fit->begin;
    f.end = fit->end;
    // The sign counts in a frame's width, as in printf's: %05d writes -2 as -0002.
    f.width = fit->end - fit->begin;
    // Going back from the end by the digit count lands on the first digit, past any sign. A lone 0
    // is a plain number, not padding; -002 has three digits led by 0, so its padded width is 4.
    const char lead = n.utf8[f.end - fit->digits];
    if (fit->digits > 1 && lead == '0') f.padded_width = f.width;
    out.emplace_back(n, f);
  }
  return out;
}

// The sequence a pattern names where no entry fits it: padded to its width.
ModelSequence unrendered(const Options& o) {
  // Needs a pattern that is set and reads well, which refused has made sure of. Running it with no
  // entries makes the whole expectation count as missing.
  const auto pattern = read_pattern(*o.pattern, o.pattern_forms);
  ModelSequence s;
  s.head = pattern->head;
  s.tail = pattern->tail;
  s.padding = pattern->width > 1 ? pattern->width : 0;
  s.run = run_of({}, o);
  return s;
}

// Groups entries by the text before and after their number. The ordered map also fixes the order
// of the result, by head and then tail, while singles are handed back through the last parameter
// in that same order for check_folder to sort by name.
std::vector<ModelSequence> split(const Folder& folder, const Options& o, Positions p,
                                 std::vector<ModelSingle>& singles) {
  std::map<std::pair<std::string, std::string>, Gathered> by_key;
  for (const auto& [n, found] : numbered(folder, o, p)) {
    const std::optional<Found> f = found;
    const std::string head = n.utf8.substr(0, f->begin);
    // A copy mark after the number is cut out of the tail, so "shot.0001 (1).exr" gets the tail
    // ".exr" and lands in the same group as "shot.0001.exr", where the two can count as
    // duplicates.
    const std::string tail =
        f->mark_end > f->mark_begin
            ? n.utf8.substr(f->end, f->mark_begin - f->end) + n.utf8.substr(f->mark_end)
            : n.utf8.substr(f->end);
    Gathered& g = by_key[{head, tail}];
    g.entries.push_back(RunEntry{f->value, n.utf8, n.empty});
    if (f->padded_width > 0) {
      ++g.padded[f->padded_width];
    } else if (g.narrowest_unpadded == 0 || f->width < g.narrowest_unpadded) {
      g.narrowest_unpadded = f->width;
    }
  }
  std::vector<ModelSequence> out;
  const Expected ends = ends_of(o);
  for (const auto& [key, g] : by_key) {
    if (g.entries.size() == 1) {
      // A lone name is a pass of one frame only where it lies between the ends expected.
      const RunResult alone = check_run(g.entries, ends, o.duplicates, one_line_each(o));
      const bool expected = (ends.first || ends.last) && alone.outside_count == 0;
      // With 1 to 10 expected, a lone 7 stays a sequence that misses the other nine, while a lone
      // 20 becomes a single. A number too large to hold has no value a single could show, so it
      // stays a sequence as well.
      if (!expected && alone.outcome != Outcome::too_large) {
        singles.push_back(ModelSingle{g.entries.front().name, alone.smallest, alone.decimals});
        continue;
      }
    }
    ModelSequence s;
    s.head = key.first;
    s.tail = key.second;
    settle_padding(s, g);
    s.run = run_of(g.entries, o);
    out.push_back(std::move(s));
  }
  // A pattern whose sequence did not come about still reports its frames, but only when both ends
  // are known, since otherwise there is nothing definite to miss.
  if (out.empty() && o.pattern && ends.first && ends.last) out.push_back(unrendered(o));
  return out;
}

// Frames are files: under the frame rule, or sequence by sequence, a folder gives no number.
Folder frames_only(const Folder& folder, const Options& o) {
  if (o.rule != Rule::frame && !o.sequences) return folder;
  Folder out{folder.path, {}, folder.holds_folders};
  for (const Name& n : folder.names) {
    if (!n.is_folder) out.names.push_back(n);
  }
  return out;
}

FolderResult check_folder(const Folder& given, const Options& o, Positions p) {
  const Folder folder = frames_only(given, o);
  FolderResult r;
  r.path = folder.path;
  if (o.sequences) {
    r.sequences = split(folder, o, p, r.singles);
    std::sort(r.singles.begin(), r.singles.end(),
              [](const ModelSingle& a, const ModelSingle& b) { return a.name < b.name; });
    // Singles lift the status from 3 to 0: numbers were found and nothing is missing. This comes
    // before the fold so that a more serious sequence can still override it.
    if (!r.singles.empty()) r.status = 0;
    for (const ModelSequence& s : r.sequences) r.status = more_serious(r.status, s.run.status());
    // Looks at the names as given, because frames_only has already dropped the folders from the
    // copy.
    const bool branch = given.holds_folders ||
                        (o.recursive && std::any_of(given.names.begin(), given.names.end(),
                                                    [](const Name& n) { return n.is_folder; }));
    // An empty folder misses all that was expected, unless it merely holds other folders; such a
    // folder keeps its untouched run and its status 3.
    if (!told_by_sequences(r, o) && !branch && ends_of(o).first && ends_of(o).last) {
      r.run = run_of({}, o);
      r.status = r.run.status();
    }
    return r;
  }
  std::vector<RunEntry> entries;
  for (const Name& n : folder.names) {
    if (const auto f = find_number(n, o.rule, p, o.pattern_forms.negative_frames)) {
      entries.push_back(RunEntry{f->value, n.utf8, n.empty});
    }
  }
  // Holding folders matters only when no name gave a number; a folder with both subfolders and
  // numbered names is still checked as a run.
  const bool branch =
      entries.empty() && (given.holds_folders ||
                          (o.recursive && std::any_of(given.names.begin(), given.names.end(),
                                                      [](const Name& n) { return n.is_folder; })));
  r.run = branch ? RunResult{} : run_of(entries, o);
  r.status = r.run.status();
  return r;
}

float binary32_of(double v) {
  // Clamping first makes the infinities from read_binary64 finite and keeps the narrowing cast
  // within range. A power of two is exact in binary32, so the bound itself is not rounded.
  constexpr double kFar = 1099511627776.0;  // 2^40: beyond every name either way
  return static_cast<float>(std::clamp(v, -kFar, kFar));
}

// Walk order: a separator sorts before every other byte.
bool walk_before(const std::string& a, const std::string& b) {
  // Shifting the other bytes up by one leaves 0 to the slash alone. So "a/b" comes before "a-b",
  // although '-' is the smaller byte, and a folder's contents stay right behind it.
  const auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return key(x) < key(y); });
}

}  // namespace

std::string ranges_text(const std::vector<StepRange>& ranges, int decimals, const char* separator) {
  std::string out;
  for (const StepRange& r : ranges) {
    out += (out.empty() ? "" : separator) + decimal_text(r.first, decimals);
    if (r.last != r.first) out += "-" + decimal_text(r.last, decimals);
  }
  return out;
}

Positions positions_of(const Options& o) {
  // The text is rounded to binary64 and then to binary32; going straight to binary32 could give a
  // different last bit.
  return Positions{binary32_of(read_binary64(o.from)), binary32_of(read_binary64(o.to))};
}

// A list or a pattern that is none, a range form that names no frames, or frames given twice.
bool refused(const Options& o) {
  if (o.frames && !read_frame_list(*o.frames, o.frame_forms, kLineBound)) return true;
  if (!o.pattern) return false;
  const auto p = read_pattern(*o.pattern, o.pattern_forms);
  if (!p) return true;
  if (!p->range) return false;
  // A range in the pattern is itself a statement of what is expected, so it may not come with
  // listed frames or with either expected end.
  return !read_frame_list(*p->range, o.frame_forms, kLineBound) || o.frames || o.expected.first ||
         o.expected.last;
}

Answer answer(const std::vector<Folder>& folders, const Options& o) {
  Answer a;
  // Comes before any other use of the options, because later calls read the list and the pattern
  // again and dereference what they get. A refused answer holds no folders, text or document.
  if (refused(o)) {
    a.refused = true;
    a.status = 2;
    return a;
  }
  const Positions p = positions_of(o);
  for (const Folder& f : folders) {
    a.folders.push_back(check_folder(f, o, p));
    // The status starts at 3, so an answer for no folders at all stays at 3.
    a.status = more_serious(a.status, a.folders.back().status);
  }
  // Only one of document and text is filled; JSON wins when a frame list is asked for too.
  if (o.json) {
    a.document = document(a, o);
  } else {
    a.text = o.frame_list ? frame_list(a, o) : text(a, o);
  }
  return a;
}

// The folder a listed spelling names: "." parts and repeated "/" go, ".." takes the part before
// it away (a leading one stays; the root is its own parent); "" is the current folder.
std::string folder_named(const std::string& spelling) {
  const bool rooted = !spelling.empty() && spelling.front() == '/';
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(spelling);
  while (std::getline(in, part, '/')) {
    // Splitting at every slash yields empty parts for a leading or a doubled one, and these go the
    // same way as ".". So "a//./b/../c" becomes "a/c".
    if (part.empty() || part == ".") continue;
    // Only a real part can be taken away. With none left, a relative spelling keeps its ".."
    // ("../x" stays as it is) and a rooted one drops it ("/.." becomes "/").
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part != ".." || !rooted) {
      parts.push_back(part);
    }
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? "/" : "") + parts[i];
  return out;
}

// Which listed names are folders: a name is one where a path under it is listed before it, or
// after it with only paths that begin with it between.
std::vector<bool> listed_as_folders(const std::vector<std::pair<std::string, Name>>& listing) {
  std::vector<std::string> folders;
  std::vector<std::string> paths;
  for (const auto& [spelling, name] : listing) {
    folders.push_back(folder_named(spelling));
    const std::string& f = folders.back();
    // The current folder adds no prefix and the root no second slash, so these paths can be
    // compared directly with the names from folder_named.
    paths.push_back(f.empty() ? name.utf8 : f == "/" ? "/" + name.utf8 : f + "/" + name.utf8);
  }
  const auto under = [&](std::size_t j, const std::string& path) {
    // The added slash keeps "ab" from counting as lying under "a".
    return folders[j] == path || folders[j].rfind(path + "/", 0) == 0;
  };
  std::vector<bool> out(listing.size(), false);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    for (std::size_t j = 0; j < i && !out[i]; ++j) out[i] = under(j, paths[i]);
    // The entry is tested before the scan may stop. For "a", "a.txt", "a/b" the middle path begins
    // with "a", so the scan goes on and finds that "a" is a folder; with "b" in the middle it
    // would stop there.
    for (std::size_t j = i + 1; j < listing.size() && !out[i]; ++j) {
      out[i] = under(j, paths[i]);
      if (paths[j].rfind(paths[i], 0) != 0) break;
    }
  }
  return out;
}

namespace {

// The folder that holds a folder named as folder_named names it; none above the root, the
// current folder and a leading "..".
std::optional<std::string> parent_folder(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == "..") return std::nullopt;
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Keeps the slash when the parent is the root: "/a" gives "/", while "a/b" gives "a". Each
  // result is shorter than its input, so climbing by repeated calls ends.
  return folder.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::vector<Folder> listed_folders(const std::vector<std::pair<std::string, Name>>& listing) {
  // Each folder under the one text its spellings share; it is shown as first listed (a bare
  // name's as "."), and the folders come in the order a walk reaches them.
  std::map<std::string, Folder> by_folder;
  // Worked out over the whole listing beforehand, since it depends on entries before and after
  // each name and on their order.
  const std::vector<bool> is_folder = listed_as_folders(listing);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const auto& [spelling, name] = listing[i];
    const auto [at, fresh] = by_folder.try_emplace(folder_named(spelling));
    if (fresh) at->second.path = spelling.empty() ? "." : spelling;
    at->second.names.push_back(name);
    // A name already marked as a folder stays one; the listing can only add to that.
    at->second.names.back().is_folder = name.is_folder || is_folder[i];
  }
  for (auto& entry : by_folder) {
    const std::string& key = entry.first;
    entry.second.holds_folders =
        std::any_of(by_folder.begin(), by_folder.end(), [&](const auto& other) {
          // Climbs through all ancestors, not just the nearest, so "a/b/c" marks both "a/b" and
          // "a" where they are listed, even if nothing stands directly between them.
          for (auto up = parent_folder(other.first); up; up = parent_folder(*up)) {
            if (*up == key) return true;
          }
          return false;
        });
  }
  std::vector<std::pair<std::string, Folder>> ordered(by_folder.begin(), by_folder.end());
  // Sorted by the shared key, not by the spelling shown, so "./b" takes its place as "b".
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return walk_before(a.first, b.first); });
  std::vector<Folder> out;
  out.reserve(ordered.size());
  for (auto& entry : ordered) out.push_back(std::move(entry.second));
  return out;
}

}  // namespace qvn::model
