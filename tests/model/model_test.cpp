// The model on its own, on the examples the rules are stated with: a comparison is only as good
// as what it compares with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "resources/version.h"
#include "tests/model/awkward_names.h"
#include "tests/model/model_frames.h"
#include "tests/model/model_read.h"
#include "tests/model/model_report.h"
#include "tests/model/model_rules.h"
#include "tests/model/model_run.h"

namespace qvn::model {
namespace {

// What a name yields, as text: the number, "none" or "too_large".
std::string yield(const Name& name, Rule rule, const std::string& from, const std::string& to) {
  Options o;
  o.from = from;
  o.to = to;
  const auto f = find_number(name, rule, positions_of(o));
  if (!f) return "none";
  // Tested before the number is used, so a value marked too_large never shows as digits.
  if (f->value.too_large) return "too_large";
  return decimal_text(f->value.number.unscaled, f->value.number.decimals);
}

TEST(ModelRules, TakeTheNumbersTheRulesName) {
  struct Case {
    const char* name;
    Rule rule;
    const char* from;
    const char* to;
    const char* want;
  };
  // Trailing rows come out as if the last four bytes were cut off, whatever they are: 1234 leaves
  // nothing and ab12345 leaves ab1. Position rows want 0 rather than none where no number starts
  // at the position, as in photo_0012.jpeg, whose fifth byte is an o. Leading rows bracket the
  // signed 64-bit limit: 9223372036854775807 is taken and one more is too_large. Under frame,
  // digits in the extension are a last resort: video1.mp4 gives 1, movie.mp4 gives 4.
  const Case cases[] = {
      {"t05no32.dat", Rule::leading, "5", "5", "5"},
      {"abc5", Rule::leading, "5", "5", "5"},
      {"report.txt", Rule::leading, "5", "5", "none"},
      {".hidden123", Rule::leading, "5", "5", "none"},
      {"dsc00123.jpg", Rule::leading, "5", "5", "123"},
      {"000000000000000000000012.txt", Rule::leading, "5", "5", "12"},
      {"18446744073709551616.txt", Rule::leading, "5", "5", "too_large"},
      {"9223372036854775807", Rule::leading, "5", "5", "9223372036854775807"},
      {"9223372036854775808", Rule::leading, "5", "5", "too_large"},
      {"t05no32.dat", Rule::trailing, "5", "5", "32"},
      {"dsc00123.jpg", Rule::trailing, "5", "5", "123"},
      {"1.txt", Rule::trailing, "5", "5", "1"},
      {"a.txt", Rule::trailing, "5", "5", "none"},
      {"1234", Rule::trailing, "5", "5", "none"},
      {"ab12345", Rule::trailing, "5", "5", "1"},
      {"0001.jpg", Rule::trailing, "5", "5", "1"},
      {"file003.dat", Rule::position, "5", "5", "3"},
      {"page12.html", Rule::position, "5", "5", "12"},
      {"photo_0012.jpeg", Rule::position, "5", "5", "0"},
      {"x12y.bmp", Rule::position, "5", "5", "0"},
      {"ver1.2.3.txt", Rule::position, "5", "5", "0.2"},
      {"scan-07_v2.tif", Rule::position, "5", "5", "-7"},
      {"a1b22c333.txt", Rule::position, "5", "5", "2"},
      {"file003.dat", Rule::position, "2.5", "5", "0"},
      {"file003.dat", Rule::position, "5", "0", "3"},
      {"a.txt", Rule::position, "5", "5", "0"},
      {"file1e3.dat", Rule::position, "5", "5", "1000"},
      {"file&H1F.dat", Rule::position, "5", "5", "31"},
      // Beyond 2^53 a value that is not a run of digits is refused; at 2^53 it is its binary64.
      {"file&H20000000000001.dat", Rule::position, "5", "5", "9007199254740992"},
      {"file&H20000000000002.dat", Rule::position, "5", "5", "too_large"},
      {"file9007199254740993.dat", Rule::position, "5", "5", "9007199254740993"},
      {"file9007199254740993.0.dat", Rule::position, "5", "5", "9007199254740992"},
      {"file9007199254740994.0.dat", Rule::position, "5", "5", "too_large"},
      {"file-9223372036854775808.dat", Rule::position, "5", "5", "-9223372036854775808"},
      {"shot_v002.0001.exr", Rule::frame, "5", "5", "1"},
      {"DSC_1234.JPG", Rule::frame, "5", "5", "1234"},
      {"video1.mp4", Rule::frame, "5", "5", "1"},
      {"page_10", Rule::frame, "5", "5", "10"},
      {"scan12", Rule::frame, "5", "5", "12"},
      {"shot.0999.exr.gz", Rule::frame, "5", "5", "999"},
      {"scan012 (1).jpg", Rule::frame, "5", "5", "12"},
      {"movie.mp4", Rule::frame, "5", "5", "4"},
      {"scan (1).jpg", Rule::frame, "5", "5", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yield(ascii_name(c.name), c.rule, c.from, c.to), c.want) << c.name;
  }
}

TEST(ModelRules, CountCodePage932Bytes) {
  NameBuilder b;
  // Each of the two characters takes three bytes in UTF-8 and two in code page 932, so the digits
  // start at byte 5 as the rules count but at byte 7 of the UTF-8 name. Counted in UTF-8, position
  // 5 would fall inside the second character and the position check would fail.
  b.add({"\xE5\x86\x99", "\x8E\xCA"}).add({"\xE7\x9C\x9F", "\x90\x5E"}).ascii("012.jpg");
  EXPECT_EQ(yield(b.name(), Rule::trailing, "5", "5"), "12");
  EXPECT_EQ(yield(b.name(), Rule::position, "5", "5"), "12");
  EXPECT_EQ(yield(b.name(), Rule::leading, "5", "5"), "12");
  // From the 2nd byte, the middle of a double-byte character: a byte no number starts with.
  EXPECT_EQ(yield(b.name(), Rule::position, "2", "5"), "0");
}

std::string ranges_text(const std::vector<StepRange>& ranges, int decimals) {
  // This overload hides the three-argument one from ordinary lookup; the call still finds it
  // through the namespace of StepRange, by argument-dependent lookup.
  return ranges_text(ranges, decimals, " ");
}

// Take 0.5 and 3.5 with 1 expected first: at one decimal lo is 10, hi 35 and the step 10. 5 lies
// below lo and is outside, 35 is off the step and fills nothing, and the last step is 30, so 1-3
// is missing.
TEST(ModelRun, WalksInExactDecimalFromTheExpectedEnds) {
  struct Case {
    std::vector<const char*> numbers;  // as the number-reading rule reads them
    Expected expected;
    const char* missing;
    const char* outside;
    int status;
  };
  // The last rows probe exactness and size. 9007199254740992.5 has no binary64 value, so a walk in
  // doubles could not give that row's range. 10^18 beside 0.5 needs 10^19 at one decimal, past the
  // signed 64-bit limit, so the whole run is refused with status 2.
  const Case cases[] = {
      {{"1.001", "4.001"}, {}, "2.001-3.001", "", 1},
      {{"0.0001", "3.0001"}, {}, "1.0001-2.0001", "", 1},
      {{"0.001", "3.001"}, {}, "1.001-2.001", "", 1},
      {{"0.4", "3"}, {}, "1.4-2.4", "", 1},
      {{"0.5", "2"}, {}, "1.5", "", 1},
      {{"1", "2.5", "4"}, {}, "2-3", "", 1},
      {{"-2", "2"}, {}, "-1-1", "", 1},
      {{"0", "1.5", "5"}, {}, "1-4", "", 1},
      {{"1", "2", "10"}, {}, "3-9", "", 1},
      {{"5", "6", "7"}, {}, "", "", 0},
      {{"1", "3", "7"}, {8, {}}, "8", "1 3 7", 1},
      {{"1", "2", "240"}, {1001, {}}, "1001", "1-2 240", 1},
      {{"1", "3", "7"}, {2, {}}, "2 4-6", "1", 1},
      {{"5", "6"}, {{}, 3}, "3", "5-6", 1},
      {{"5", "6"}, {{}, 8}, "7-8", "", 1},
      {{"1", "6"}, {1, 6}, "2-5", "", 1},
      {{"0.5", "3.5"}, {1, {}}, "1-3", "0.5", 1},
      {{"0.5", "2"}, {{}, 3}, "1.5-2.5", "", 1},
      {{"18446744073709551616"}, {}, "", "", 2},
      {{"9007199254740993", "0.5"}, {}, "1.5-9007199254740992.5", "", 1},
      {{"1000000000000000000", "0.5"}, {}, "", "", 2},
  };
  for (const Case& c : cases) {
    std::vector<RunEntry> entries;
    for (const char* n : c.numbers) entries.push_back(RunEntry{read_value(n), n});
    // Without a line each the line bound does not apply, so the row with some 9 * 10^15 missing
    // numbers still comes back as one range.
    const RunResult r = check_run(entries, c.expected, false, false);
    EXPECT_EQ(ranges_text(r.missing, r.decimals), c.missing) << c.numbers.front();
    EXPECT_EQ(ranges_text(r.outside, r.decimals), c.outside) << c.numbers.front();
    EXPECT_EQ(r.status(), c.status) << c.numbers.front();
  }
}

TEST(ModelRun, WithBothEndsExpectedNothingFoundMissesThemAll) {
  struct Case {
    Expected expected;
    bool one_line_each;
    Outcome outcome;
    const char* missing;
  };
  // 1 to 1,000,001 is one number over kLineBound: refused where each has a line, a single range
  // otherwise. INT64_MIN to INT64_MAX holds 2^64 numbers, more than an unsigned 64-bit count can
  // tell. With one end open no set of numbers is expected, so the outcome is no_numbers and
  // nothing is missing.
  const Case cases[] = {
      {{2, 4}, true, Outcome::missing, "2-4"},
      {{-3, -3}, true, Outcome::missing, "-3"},
      {{2, {}}, true, Outcome::no_numbers, ""},
      {{{}, 4}, true, Outcome::no_numbers, ""},
      {{1, 1'000'001}, true, Outcome::too_many, ""},
      {{1, 1'000'001}, false, Outcome::missing, "1-1000001"},
      {{INT64_MIN, INT64_MAX}, false, Outcome::too_large, ""},
  };
  for (const Case& c : cases) {
    const RunResult r = check_run({}, c.expected, false, c.one_line_each);
    EXPECT_EQ(r.outcome, c.outcome) << c.missing;
    EXPECT_EQ(ranges_text(r.missing, 0), c.missing);
  }
}

TEST(ModelRun, FramesListedAreExpectedAndTheRestIsOutside) {
  struct Case {
    std::vector<const char*> numbers;
    std::vector<std::int64_t> frames;
    const char* missing;
    const char* outside;
    int status;  // numbers outside alone miss nothing
  };
  // Against 1 and 3, the lone 7 leaves both missing, printed apart because they are not one step
  // from each other. A row without numbers still misses every listed frame, and -2--1 is the range
  // from -2 to -1.
  const Case cases[] = {
      {{"1", "2", "3", "4", "5"}, {1, 3, 5}, "", "2 4", 0},
      {{"1", "5"}, {1, 3, 5}, "3", "", 1},
      {{"7"}, {1, 3}, "1 3", "7", 1},
      {{}, {-2, -1, 4}, "-2--1 4", "", 1},
  };
  for (const Case& c : cases) {
    std::vector<RunEntry> entries;
    for (const char* n : c.numbers) entries.push_back(RunEntry{read_value(n), n});
    // Each row must list at least one frame, as check_frames reads the lowest and highest without
    // a test.
    const FrameSet frames(c.frames.begin(), c.frames.end());
    const RunResult r = check_frames(entries, frames, false, true);
    EXPECT_EQ(ranges_text(r.missing, 0), c.missing) << c.missing;
    EXPECT_EQ(ranges_text(r.outside, 0), c.outside) << c.missing;
    EXPECT_EQ(r.status(), c.status) << c.missing;
  }
}

// Each text is read with the default forms and again with the extra ones on. The result is a set
// written back as a line, so order and repeats vanish: 1-3,7,2 gives 1-3,7.
TEST(ModelFrames, ReadListsOfEveryForm) {
  struct Case {
    const char* text;
    const char* today;  // the frames as a line, or "refused"
    const char* every_form;
  };
  // x keeps every nth frame from the first and y keeps the others: 1-10x4 is 1,5,9, and 1-10y3
  // drops 1, 4, 7 and 10. A list left with no frame is refused, so 8-17y1 fails even with the
  // forms on. A blank may stand before a step's sign but not after it. A reversed range still ends
  // as an ascending set: 20-1x-5 takes 20, 15, 10 and 5.
  const Case cases[] = {
      {"5", "5", "5"},
      {"1-5", "1-5", "1-5"},
      {"1-9x2", "1,3,5,7,9", "1,3,5,7,9"},
      {"1-10x4", "1,5,9", "1,5,9"},
      {"1-3,7,2", "1-3,7", "1-3,7"},
      {"-10--8", "-10--8", "-10--8"},
      {"1-3, 7", "refused", "1-3,7"},
      {" 1 - 9 x 4 ", "refused", "1,5,9"},
      {"1-9x -4", "refused", "1,5,9"},
      {"1-9x- 4", "refused", "refused"},
      {"- 5", "refused", "refused"},
      {"1 5", "refused", "refused"},
      {"1,,3,", "refused", "1,3"},
      {"10-8", "refused", "8-10"},
      {"20-1x-5", "refused", "5,10,15,20"},
      {"1-10y3", "refused", "2-3,5-6,8-9"},
      {"1-10:3", "refused", "1-10"},
      {"1-5x0.25", "refused", "refused"},
      {"1-5x0", "refused", "refused"},
      {"8-17y1", "refused", "refused"},
      {"-3--3y2", "refused", "refused"},
      {"", "refused", "refused"},
      {"a", "refused", "refused"},
  };
  // The switches are set by position; a form left off here would go untested in the every_form
  // column.
  const FrameForms every{true, true, true, true, true, true};
  const auto line = [](const std::optional<FrameSet>& f) {
    return f ? frame_list_line(*f) : std::string("refused");
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line(read_frame_list(c.text, FrameForms{}, 1000)), c.today) << c.text;
    EXPECT_EQ(line(read_frame_list(c.text, every, 1000)), c.every_form) << c.text;
  }
}

TEST(ModelFrames, PatternsAndTheNamesThatFitThem) {
  struct Case {
    const char* pattern;
    const char* name;
    const char* want;  // the frame, "none" where the name does not fit, "no pattern"
  };
  // %04d takes numbers as printf writes them, at least four digits and more only without a leading
  // zero: 0012 and 10000 fit, 12 and 01000 do not. One # and #### both take 0001, @@ takes 01, and
  // ## is no pattern. Two %d marks or no mark at all make no pattern either, and %% stands for a
  // plain percent sign. In shot.1-100#.exr the range is not part of the name, so shot.0042.exr
  // fits.
  const Case cases[] = {
      {"shot.%04d.exr", "shot.0012.exr", "12"},
      {"shot.%04d.exr", "shot.12.exr", "none"},
      {"shot.%04d.exr", "shot.10000.exr", "10000"},
      {"shot.%04d.exr", "shot.01000.exr", "none"},
      {"shot.%04d.exr", ".shot.0012.exr", "none"},
      {"shot.####.exr", "shot.0001.exr", "1"},
      {"shot.#.exr", "shot.0001.exr", "1"},
      {"shot.##.exr", "shot.01.exr", "no pattern"},
      {"shot.#@.exr", "shot.01.exr", "no pattern"},
      {"shot.@@.exr", "shot.01.exr", "1"},
      {"shot.%d.exr", "shot.7.exr", "7"},
      {"shot.%d.exr", "shot.07.exr", "none"},
      {"shot.%4d.exr", "shot.0007.exr", "no pattern"},
      {"shot.%d.%d", "shot.1.2", "no pattern"},
      {"a%%b.%03d", "a%b.001", "1"},
      {"shot.1-100#.exr", "shot.0042.exr", "42"},
      {"shot.0012.exr", "shot.0012.exr", "no pattern"},
  };
  for (const Case& c : cases) {
    const auto p = read_pattern(c.pattern, PatternForms{});
    // Kept when read_pattern turns the pattern down, which sets that apart from a name that does
    // not fit.
    std::string got = "no pattern";
    if (p) {
      const auto fit = fit_pattern(*p, c.name, PatternForms{});
      got = fit ? std::to_string(fit->frame) : "none";
    }
    EXPECT_EQ(got, c.want) << c.pattern << " " << c.name;
  }
}

// What a name yields under a pattern: the frame, "none" or "no pattern", then the range form's
// frames where it has any.
std::string fitted(const char* pattern, const char* name, const PatternForms& forms) {
  const auto p = read_pattern(pattern, forms);
  if (!p) return "no pattern";
  const auto fit = fit_pattern(*p, name, forms);
  std::string got = fit ? std::to_string(fit->frame) : "none";
  // The range belongs to the pattern, not to the fit, so it follows "none" too: shot.1-5%04d.exr
  // 1-3 gives "none 1-3" with the default forms.
  if (p->range) got += " " + *p->range;
  return got;
}

TEST(ModelFrames, PatternFormsWhereSwitchedOn) {
  struct Case {
    const char* pattern;
    const char* name;
    const char* today;
    const char* every_form;
  };
  // The sign counts toward the width, so frame -5 under %04d is -005. It is read after a dot,
  // while shot--005.exr fits in neither column. A range before the mark leaves the name only when
  // it is whole: 1-100x2 does, but the 1-2x of a1-2x%04d.exr stays part of the name. Where
  // switched on, $F4 takes 0012 and $F takes 12.
  const Case cases[] = {
      {"shot.%04d.exr", "shot.-005.exr", "none", "-5"},
      {"shot-%04d.exr", "shot--005.exr", "none", "none"},
      {"shot.$F4.exr", "shot.0012.exr", "no pattern", "12"},
      {"shot.$F.exr", "shot.12.exr", "no pattern", "12"},
      {"shot.1-100x2%04d.exr", "shot.0003.exr", "none", "3 1-100x2"},
      {"shot.1-100#.exr", "shot.0003.exr", "3 1-100", "3 1-100"},
      {"shot.-3-4y2%04d.exr", "shot.-002.exr", "none", "-2 -3-4y2"},
      {"a1-2x%04d.exr", "a1-2x0001.exr", "1", "1"},
      {"shot.5$F4.exr", "shot.50012.exr", "no pattern", "12"},
      {"plate_v2#.exr", "plate_v0007.exr", "7 2", "7 2"},
      // Only the strongest kind of mark marks the frame.
      {"a#b.%04d.exr", "a#b.0012.exr", "12", "12"},
      {"icon@2x.$F3.png", "icon@2x.003.png", "none", "3"},
      {"shot.$Fx_%02d.exr", "shot.$Fx_07.exr", "7", "7"},
      {"shot.$F0.exr", "shot.$F0.exr", "no pattern", "no pattern"},
      {"a#b.####.exr", "a#b.0012.exr", "no pattern", "no pattern"},
      // lss's frames after a blank; a list naming no frame stays the name's own.
      {"shot.%04d.exr 1-3", "shot.0002.exr", "2 1-3", "2 1-3"},
      {"shot.%04d.exr 8-17y1", "shot.0002.exr 8-17y1", "2", "2"},
      {"shot.1-5%04d.exr 1-3", "shot.0002.exr", "none 1-3", "no pattern"},
  };
  const PatternForms every{true, true, true};
  for (const Case& c : cases) {
    EXPECT_EQ(fitted(c.pattern, c.name, PatternForms{}), c.today) << c.pattern << " " << c.name;
    EXPECT_EQ(fitted(c.pattern, c.name, every), c.every_form) << c.pattern << " " << c.name;
  }
}

TEST(ModelRun, RefusesMoreThanAMillionLinesOnlyWhereEachHasALine) {
  // Between 1 and 1000002 exactly 1,000,000 numbers are missing, which the bound still allows;
  // with 1000003 it is one more, and refused.
  const std::vector<RunEntry> at_bound = {{read_value("1"), "a"}, {read_value("1000002"), "b"}};
  const std::vector<RunEntry> beyond = {{read_value("1"), "a"}, {read_value("1000003"), "b"}};
  EXPECT_EQ(check_run(at_bound, {}, false, true).outcome, Outcome::missing);
  EXPECT_EQ(check_run(beyond, {}, false, true).outcome, Outcome::too_many);
  // The same run is accepted without a line each, and keeps its full count.
  const RunResult listed = check_run(beyond, {}, false, false);
  EXPECT_EQ(listed.outcome, Outcome::missing);
  EXPECT_EQ(listed.missing_count, 1'000'001);
}

Folder folder_of(const std::string& path, const std::vector<std::string>& names) {
  Folder f{path, {}};
  for (const std::string& n : names) f.names.push_back(ascii_name(n));
  return f;
}

// The example of qvn-check's manual, document and text.
TEST(ModelReport, AnswersTheManualsExample) {
  // beauty lacks 3 and 6 and holds 2 twice, as the copy mark keeps beauty.0002 (1).exr in the same
  // sequence; depth lacks only 5.
  const Folder shot = folder_of(
      "shot_010", {"beauty.0001.exr", "beauty.0002.exr", "beauty.0002 (1).exr", "beauty.0004.exr",
                   "beauty.0005.exr", "depth.0001.exr", "depth.0002.exr", "depth.0003.exr",
                   "depth.0004.exr", "depth.0006.exr"});
  Options o;
  o.rule = Rule::frame;
  o.sequences = o.duplicates = o.json = true;
  // With 6 expected last, 6 is missing from beauty though its own numbers end at 5; first and last
  // of each sequence still tell the numbers found.
  o.expected = {1, 6};
  // The raw string is broken off to splice in QVN_VERSION, which must be a string literal. Key
  // order does not matter to the comparison, but array order does: the copy comes first among the
  // duplicate names because a blank sorts before a dot.
  const nlohmann::json want = nlohmann::json::parse(R"({
    "schema": 2, "program": "qvn-check", "version": ")" QVN_VERSION R"(", "rule": "frame",
    "expected": {"first": 1, "last": 6}, "sequences": true, "duplicates": true,
    "folders": [{"path": "shot_010", "status": 1, "sequences": [
      {"pattern": "beauty.%04d.exr", "head": "beauty.", "tail": ".exr", "padding": 4,
       "mixed_padding": false, "outcome": "missing", "status": 1, "count": 5, "first": 1,
       "last": 5, "missing_count": 2, "missing": [{"first": 3, "last": 3}, {"first": 6, "last": 6}],
       "outside_count": 0, "outside": [], "duplicates": [{"number": 2, "names":
         [{"name": "beauty.0002 (1).exr"}, {"name": "beauty.0002.exr"}]}]},
      {"pattern": "depth.%04d.exr", "head": "depth.", "tail": ".exr", "padding": 4,
       "mixed_padding": false, "outcome": "missing", "status": 1, "count": 5, "first": 1,
       "last": 6, "missing_count": 1, "missing": [{"first": 5, "last": 5}],
       "outside_count": 0, "outside": [], "duplicates": []}], "singles": []}],
    "status": 1})");
  EXPECT_EQ(answer({shot}, o).document, want);
  o.json = false;
  o.ranges = true;
  EXPECT_EQ(answer({shot}, o).text,
            "beauty.%04d.exr: 1 to 5, 5 entries, 2 missing, 1 duplicated\n"
            "  3\n"
            "  6\n"
            "  duplicate 2: \"beauty.0002 (1).exr\" \"beauty.0002.exr\"\n"
            "depth.%04d.exr: 1 to 6, 5 entries, 1 missing, 0 duplicated\n"
            "  5\n");
}

TEST(ModelReport, SplitsSequencesByTheBytesAroundTheNumber) {
  struct Case {
    std::vector<std::string> names;
    const char* text;
  };
  // Names share a sequence when the text before and after the number is the same, whatever the
  // width. 0012 beside 13 is mixed padding, but 0999 beside 1000 is not, as %04d writes both. A
  // percent sign in a name is doubled in the pattern, so a%1.x gives a%%%d.x. The copy s012 (1).x
  // joins s012.x, which makes three entries for two numbers.
  const Case cases[] = {
      {{"shot.0012.exr", "shot.13.exr"},
       "shot.%04d.exr: 12 to 13, 2 entries, 0 missing, mixed padding\n"},
      {{"shot.0999.exr", "shot.1000.exr"}, "shot.%04d.exr: 999 to 1000, 2 entries, 0 missing\n"},
      {{"img1", "img3", "img10"}, "img%d: 1 to 10, 3 entries, 7 missing\n  2\n  4-9\n"},
      {{"a%1.x", "a%3.x"}, "a%%%d.x: 1 to 3, 2 entries, 1 missing\n  2\n"},
      {{"s012.x", "s012 (1).x", "s0013.x"},
       "s%03d.x: 12 to 13, 3 entries, 0 missing, mixed padding\n"},
  };
  Options o;
  o.rule = Rule::frame;
  o.sequences = o.ranges = true;
  for (const Case& c : cases) EXPECT_EQ(answer({folder_of("f", c.names)}, o).text, c.text);
}

// Status 3, no numbers, is the least serious although it is the largest: beside a complete folder
// the answer is 0. Above that come 1 for something missing and 2 for a refused run, so taking the
// plain maximum would fail the first row and the third. No folders at all also give 3.
TEST(ModelReport, KeepsTheMostSeriousStatusAcrossFolders) {
  struct Case {
    std::vector<std::vector<std::string>> folders;
    int status;
  };
  const Case cases[] = {
      {{{"a1", "a2"}, {"none"}}, 0},
      {{{"a1", "a3"}, {"a1", "a2"}}, 1},
      {{{"a1", "a3"}, {"a99999999999999999999"}, {"x"}}, 2},
      {{{"x"}, {"y"}}, 3},
      {{}, 3},
  };
  for (const Case& c : cases) {
    std::vector<Folder> folders;
    for (const auto& names : c.folders) folders.push_back(folder_of("f", names));
    EXPECT_EQ(answer(folders, Options{}).status, c.status);
  }
}

}  // namespace
}  // namespace qvn::model
