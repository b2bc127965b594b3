// qvn-check in the frame tools' terms: expected frames as lists, the missing ones as one line,
// frames as files and names alone in their pattern, and the quiet, explaining and piped forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/frames.h"
#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::qvn_check;
using test::TempFolder;

// One run over a fresh folder: the options go before the folder argument, and `out` is the whole
// of standard output, so any extra line fails the case.
struct Case {
  const char* what;
  std::vector<std::string> names;  // a name ending in "/" is made as a folder
  std::vector<std::string> options;
  std::string out;
  int status;
};

void make(const TempFolder& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // back() needs a name that is not empty. Lists that use sub-folders name each folder before
    // the files in it, so it exists by the time they are made.
    if (name.back() == '/') {
      std::filesystem::create_directories(folder.path() / name);
    } else {
      folder.touch(name);
    }
  }
}

// Each case run inside its folder, so that paths show as ".".
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const TempFolder folder;
    make(folder, c.names);
    std::vector<std::string> args = c.options;
    // The folder goes last, after the options, and is resolved against the working directory
    // handed to the command on the next line.
    args.emplace_back(".");
    const CommandResult r = qvn_check(args, folder.str());
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
  }
}

// Each span is first, last and step, with first the lower end whichever way the text runs, and
// last a frame the steps really reach: 1-100x2 ends at 99. A descending range keeps the frames its
// own walk meets, so 5--5x3 visits 5, 2, -1 and -4 and becomes -4 to 5 by 3, not a walk up from
// -5.
TEST(FrameSpans, ReadAsRenderToolsWriteThem) {
  using cli::FrameSpan;
  // The ends of the 64-bit range are where stepping could overflow. In
  // 0-9223372036854775807x4611686018427387904 a second step would land on 2^63, one past the
  // highest frame, so the span must stop after the first.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  struct SpanCase {
    const char* text;
    std::vector<FrameSpan> want;
  };
  // For y, the frames x would visit are removed. 1-10y3 drops 1, 4, 7 and 10, leaving 2, 5, 8 and
  // 3, 6, 9 as two stepped spans; 1-20y10 drops 1 and 11, leaving the runs 2-10 and 12-20. In the
  // last case the walk from the lowest frame meets that frame, -1 and 9223372036854775806, and the
  // three spans are what lies between and after them.
  const SpanCase cases[] = {
      {"5", {{5, 5, 1}}},
      {"1-100", {{1, 100, 1}}},
      {"1-10,20-30", {{1, 10, 1}, {20, 30, 1}}},
      {"1-100x2", {{1, 99, 2}}},
      {"1-11x3", {{1, 10, 3}}},
      {"-10--1", {{-10, -1, 1}}},
      {"0-9223372036854775807x4611686018427387904",
       {{0, 4611686018427387904, 4611686018427387904}}},
      // As render managers' fields paste them: blanks around items and dashes, empty items.
      {"1-10, 20-30", {{1, 10, 1}, {20, 30, 1}}},
      {" 1 - 10 x 3 ,5 ", {{1, 10, 3}, {5, 5, 1}}},
      {"1,,3,", {{1, 1, 1}, {3, 3, 1}}},
      // Walked from the first end, whichever way: 20, 15, 10, 5.
      {"10-1", {{1, 10, 1}}},
      {"20-1x-5", {{5, 20, 5}}},
      {"20-2x5", {{5, 20, 5}}},
      {"1-9x-2", {{1, 9, 2}}},
      {"5--5x3", {{-4, 5, 3}}},
      // What x leaves out: 2,3,5,6,8,9 as the two other remainders, or the runs between.
      {"1-10y3", {{2, 8, 3}, {3, 9, 3}}},
      {"10-2y3", {{2, 8, 3}, {3, 9, 3}}},
      {"1-10y2", {{2, 10, 2}}},
      {"1-20y10", {{2, 10, 1}, {12, 20, 1}}},
      {"0-9y100", {{1, 9, 1}}},
      // Staggered passes render every frame of the range.
      {"1-10:3", {{1, 10, 1}}},
      {"-10--1", {{-10, -1, 1}}},
      {"-3-2", {{-3, 2, 1}}},
      // Every 64-bit frame, either way, and steps across them.
      {"-9223372036854775808-9223372036854775807", {{kLowest, kHighest, 1}}},
      {"9223372036854775807--9223372036854775808", {{kLowest, kHighest, 1}}},
      {"9223372036854775807--9223372036854775808x9223372036854775807",
       {{-9223372036854775807, kHighest, 9223372036854775807}}},
      {"-9223372036854775808-9223372036854775807y9223372036854775807",
       {{-9223372036854775807, -2, 1}, {0, 9223372036854775805, 1}, {kHighest, kHighest, 1}}},
  };
  for (const SpanCase& c : cases) {
    std::string error;
    const auto frames = cli::parse_frames(c.text, error);
    // Must come before the dereference below, since a refused text gives no value. It also ends
    // the test at the first text refused, with the parser's reason shown.
    ASSERT_TRUE(frames.has_value()) << c.text << ": " << error;
    EXPECT_EQ(*frames, c.want) << c.text;
  }
}

// A refusal returns no value and puts the reason in `error`. Steps of zero, a step on a lone frame
// and lists of blanks or commas alone are refused. So is 1-10y1, which would leave no frame at
// all, and a step of -9223372036854775808, whose size does not fit a signed 64-bit number.
// 1-1000000000y20000 is well formed but would need many thousands of spans either way: 19999
// remainders or 50000 runs.
TEST(FrameSpans, RefusedWithTheReason) {
  struct Refusal {
    const char* text;
    const char* reason;  // a part of the error
  };
  const char* const kNotFrames = "takes frames such as 1-100";
  // Fractions in a start, an end or a step get a message of their own, even when an earlier item
  // in the list is valid, as in "1-10, 2.5".
  const char* const kSubframes = "subframes such as";
  const Refusal cases[] = {
      {"", kNotFrames},
      {" , ", kNotFrames},
      {"x", kNotFrames},
      {"1-", kNotFrames},
      {"-", kNotFrames},
      {"1-9x0", kNotFrames},
      {"1-9x", kNotFrames},
      {"1x2", kNotFrames},
      {"a", kNotFrames},
      {"1-10y1", kNotFrames},
      {"1-10:0", kNotFrames},
      {"1 2", kNotFrames},
      {"1-9x-9223372036854775808", kNotFrames},
      {"1-1000000000y20000", kNotFrames},
      {"1-5x0.25", kSubframes},
      {"1.5-3", kSubframes},
      {"1-10, 2.5", kSubframes},
  };
  for (const Refusal& c : cases) {
    std::string error;
    EXPECT_FALSE(cli::parse_frames(c.text, error).has_value()) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

// A number found but not listed is outside even when it lies between listed ones: 1-10x2 expects
// 1, 3, 5, 7 and 9, so 2 is outside and 7 is missing. Overlapping items are merged before the
// check, so 1-6,3-8,5 expects 1 to 8 once each. With a step, neighbouring missing frames are not
// consecutive numbers, so --ranges still prints 4, 7 and 10 on separate lines.
TEST(Frames, OnlyTheListedFramesAreExpected) {
  check_cases({
      {"a range, a number found beyond it",
       {"f1.txt", "f2.txt", "f4.txt", "f5.txt", "f6.txt", "f7.txt"},
       {"--frames", "1-6"},
       "3\noutside 7\n",
       1},
      {"every second frame: the odd ones found are outside",
       {"f1.txt", "f2.txt", "f3.txt", "f5.txt", "f9.txt"},
       {"--frames", "1-10x2"},
       "7\noutside 2\n",
       1},
      {"two ranges: a number between them is outside",
       {"f1.txt", "f2.txt", "f3.txt", "f5.txt", "f8.txt"},
       {"--frames", "1-3,7-8"},
       "7\noutside 5\n",
       1},
      {"every third frame as gaps",
       {"f1.txt"},
       {"--frames", "1-10x3", "--ranges"},
       "4\n7\n10\n",
       1},
      {"all listed frames there", {"f5.txt", "f7.txt"}, {"--frames", "5,7"}, "", 0},
      {"ranges that overlap are one",
       {"f1.txt", "f2.txt", "f3.txt", "f5.txt", "f6.txt", "f9.txt"},
       {"--frames", "1-6,3-8,5"},
       "4\n7\n8\noutside 9\n",
       1},
      {"a stepped list far larger than the bound is refused, not spelled out",
       {"f1.txt", "f3.txt"},
       {"--frames", "1-100000000000x2"},
       "",
       2},
      {"so is one past what gaps as ranges would spell out",
       {"f1.txt", "f3.txt"},
       {"--frames", "1-100000000000x2", "--ranges"},
       "",
       2},
      {"per sequence",
       {"shot.0001.exr", "shot.0003.exr", "mask.0002.exr", "mask.0003.exr"},
       {"--sequences", "--frames", "1-4x2"},
       "mask.%04d.exr: 2 to 3, 2 entries, 1 missing, 1 outside\n  1\n  outside 2\n"
       "shot.%04d.exr: 1 to 3, 2 entries, 0 missing\n",
       1},
  });
}

// Pre-roll and handles as printf("%04d") names them: frames -5, -4, -2, -1, 0, 1 and 3.
const std::vector<std::string> kPreRoll = {"shot.-005.exr", "shot.-004.exr", "shot.-002.exr",
                                           "shot.-001.exr", "shot.0000.exr", "shot.0001.exr",
                                           "shot.0003.exr"};

// The sign takes one of the four places, so -5 is written -005 and still belongs to %04d. -5 to 3
// is nine numbers, of which seven are there. In the frame-list case -7 to -3 and 2 to 4 are
// expected and -5, -4 and 3 are found, which leaves -7--6,-3,2,4. The trailing rule drops the sign
// and reads 3, 1 and 2, a run without gaps.
TEST(NegativeFrames, AreFramesBelowZero) {
  check_cases({
      {"one sequence, not one of -%03d beside it",
       kPreRoll,
       {"--sequences"},
       "shot.%04d.exr: -5 to 3, 7 entries, 2 missing\n  -3\n  2\n",
       1},
      {"the frame rule", kPreRoll, {"--rule", "frame"}, "-3\n2\n", 1},
      {"frames expected below zero, on one line",
       kPreRoll,
       {"--rule", "frame", "--frames=-7--3,2-4", "--frame-list"},
       "-7--6,-3,2,4\n",
       1},
      {"ranges of them",
       {"sim_-0010.bgeo", "sim_-0001.bgeo", "sim_0000.bgeo"},
       {"--rule", "frame", "--ranges"},
       "-9--2\n",
       1},
      {"a hyphen after a letter is a separator",
       {"shot-0001.exr", "shot-0003.exr"},
       {"--sequences"},
       "shot-%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n",
       1},
      {"the trailing rule reads digits only",
       {"shot.-003.exr", "shot.-001.exr", "shot.0002.exr"},
       {"--rule", "trailing"},
       "",
       0},
  });
}

TEST(FrameListForms, AsRenderManagersWriteThem) {
  // The numbers present are 1, 2, 4, 6 and 9. 9-1x-4 expects 9, 5 and 1, so only 5 is missing.
  // 1-9y4 expects 2, 3, 4, 6, 7 and 8, which leaves 3 and 7-8; the 1 and 9 found are then outside,
  // but the one-line form shows only missing frames.
  const std::vector<std::string> names = {"f1.txt", "f2.txt", "f4.txt", "f6.txt", "f9.txt"};
  check_cases({
      {"blanks around items and dashes", names, {"--frames", "1 - 4, 6-9"}, "3\n7\n8\n", 1},
      {"empty items", names, {"--frames", "1-4,,9,"}, "3\noutside 6\n", 1},
      {"descending, a negative step",
       names,
       {"--frames", "9-1x-4"},
       "5\noutside 2\noutside 4\noutside 6\n",
       1},
      {"what x leaves out", names, {"--frames", "1-9y4", "--frame-list"}, "3,7-8\n", 1},
      {"staggered", names, {"--frames", "1-9:4", "--frame-list"}, "3,5,7-8\n", 1},
      {"subframes", names, {"--frames", "1-5x0.25"}, "", 2},
  });
}

TEST(Frames, ListedInTheJsonDocument) {
  const TempFolder folder;
  make(folder, {"f1.txt", "f4.txt"});
  const CommandResult r = qvn_check({"--json", "--frames", "1-5x2,4", "."}, folder.str());
  // These searches run over the raw text, so they also fix the order of the keys and the lack of
  // blanks. The outer first and last span the whole list, here 1 to 5, while `frames` keeps each
  // item with its step.
  EXPECT_NE(r.out.find(R"("expected":{"first":1,"last":5,"frames":[{"first":1,"last":5,"step":2},)"
                       R"({"first":4,"last":4,"step":1}]})"),
            std::string::npos)
      << r.out;
  // Expected are 1, 3, 5 and 4. Since 4 is there, 3 and 5 stay two gaps of one number each.
  EXPECT_NE(
      r.out.find(R"("missing_count":2,"missing":[{"first":3,"last":3},{"first":5,"last":5}])"),
      std::string::npos)
      << r.out;
}

// Consecutive missing numbers join with a hyphen and the rest are separated by commas, so 1-9x2
// with only frame 1 found gives 3,5,7,9. The bound on listing numbers one by one does not apply,
// since two million missing in a row take one item. The pattern is put in front only when more
// than one sequence has to be told apart.
TEST(FrameList, TheMissingNumbersOnOneLine) {
  check_cases({
      {"one folder",
       {"f1.txt", "f2.txt", "f4.txt", "f5.txt", "f9.txt"},
       {"--frame-list"},
       "3,6-8\n",
       1},
      {"with the frames expected",
       {"f1.txt", "f2.txt", "f4.txt", "f5.txt", "f9.txt"},
       {"--frame-list", "--frames", "1-12"},
       "3,6-8,10-12\n",
       1},
      {"every second frame", {"f1.txt"}, {"--frame-list", "--frames", "1-9x2"}, "3,5,7,9\n", 1},
      {"several sequences, each under its pattern",
       {"a.0001.exr", "a.0003.exr", "b.0002.exr", "b.0004.exr", "b.0006.exr"},
       {"--frame-list", "--sequences"},
       "a.%04d.exr: 2\nb.%04d.exr: 3,5\n",
       1},
      {"one sequence alone needs no pattern",
       {"a.0001.exr", "a.0004.exr"},
       {"--frame-list", "--sequences"},
       "2-3\n",
       1},
      {"nothing missing, no line", {"f1.txt", "f2.txt"}, {"--frame-list"}, "", 0},
      {"more than a million missing is still one line",
       {"f1.txt", "f2000002.txt"},
       {"--frame-list"},
       "2-2000001\n",
       1},
  });
}

TEST(FrameList, FoldersOfATreeEachUnderTheirPath) {
  const TempFolder tree;
  make(tree, {"sh010/", "sh010/a.0001.exr", "sh010/a.0003.exr", "sh020/", "sh020/a.0002.exr",
              "sh020/a.0005.exr", "sh020/b.0001.exr", "sh020/b.0003.exr"});
  const CommandResult r = qvn_check({"--frame-list", "--sequences", "-r", "."}, tree.str());
  // sh010 holds a single sequence and still gets its pattern, because the lines of several folders
  // have to be told apart. Each line can be split at its colon into a path pattern and a frame
  // list.
  EXPECT_EQ(r.out, "./sh010/a.%04d.exr: 2\n./sh020/a.%04d.exr: 3-4\n./sh020/b.%04d.exr: 2\n")
      << r.err;
  EXPECT_EQ(r.status, 1);
}

// Under the frame rule and --sequences a sub-folder is skipped, so three shot folders alone count
// as no numbers and give status 3, while the leading rule reads 10 and 12 and misses 11. A single
// needs one name and no expected frames: beauty.0002.exr with both ends given is a sequence
// lacking 1 and 3. A copy mark is set aside when grouping, so both scan names are frame 12 of one
// pattern.
TEST(FramesAreFiles, SubFoldersAndLoneNames) {
  check_cases({
      {"shot folders are no sequence of frames",
       {"sh010/", "sh020/", "sh040/"},
       {"--sequences"},
       "",
       3},
      {"nor under the frame rule",
       {"sh010/", "sh020/", "sh040/", "p1.txt", "p3.txt"},
       {"--rule", "frame"},
       "2\n",
       1},
      {"the leading rule still reads every entry", {"sh010/", "sh012/"}, {}, "11\n", 1},
      {"a name alone in its pattern is a single",
       {"beauty.0001.exr", "beauty.0003.exr", "readme1.txt", "notes2.txt"},
       {"--sequences"},
       "beauty.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n"
       "single 2: \"notes2.txt\"\nsingle 1: \"readme1.txt\"\n",
       1},
      {"singles alone: nothing is missing",
       {"readme1.txt", "notes2.txt"},
       {"--sequences"},
       "single 2: \"notes2.txt\"\nsingle 1: \"readme1.txt\"\n",
       0},
      {"a lone frame with the frames expected is a pass missing the others",
       {"beauty.0002.exr"},
       {"--sequences", "--first", "1", "--last", "3"},
       "beauty.%04d.exr: 2 to 2, 1 entry, 2 missing\n  1\n  3\n",
       1},
      {"a copy is no second frame, but two names make no single",
       {"scan012.jpg", "scan012 (1).jpg"},
       {"--sequences"},
       "scan%03d.jpg: 12 to 12, 2 entries, 0 missing\n",
       0},
  });
}

TEST(FramesAreFiles, AListedFolderIsNoFrame) {
  // In a list of names nothing can be looked up on disk, so the slash at the end marks a folder.
  // The frame rule then finds no numbers, status 3, while the leading rule reads 10, 20 and 40 and
  // reports gaps, status 1.
  for (const auto& [options, status] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"--sequences"}, 3}, {{"--rule", "frame"}, 3}, {{}, 1}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--names", "-"});
    const CommandResult r = test::qvn_check_reading(args, "p/sh010/\np/sh020/\np/sh040/\n");
    EXPECT_EQ(r.status, status) << r.out << r.err;
  }
}

TEST(FramesAreFiles, SinglesInTheJsonDocument) {
  const TempFolder folder;
  make(folder, {"a.0001.exr", "a.0002.exr", "readme7.txt"});
  const CommandResult r = qvn_check({"--json", "--sequences", "."}, folder.str());
  EXPECT_NE(r.out.find(R"("singles":[{"name":"readme7.txt","number":7}])"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(R"("schema":2)"), std::string::npos) << r.out;
  // A lone name must appear under `singles` only, never also as a sequence with a pattern of its
  // own.
  EXPECT_EQ(r.out.find("readme%d"), std::string::npos) << r.out;
}

TEST(Quiet, NothingButTheStatus) {
  struct QuietCase {
    std::vector<std::string> names;
    std::vector<std::string> options;
    int status;
  };
  // The cases pair -q with each form that would otherwise print, among them --json and an explicit
  // --output to standard output, and cover statuses 0, 1 and 3, so silence never changes the
  // answer.
  const QuietCase cases[] = {
      {{"f1.txt", "f3.txt"}, {"-q"}, 1},
      {{"f1.txt", "f2.txt"}, {"--quiet"}, 0},
      {{"notes.txt"}, {"-q"}, 3},
      {{"f1.txt", "f3.txt"}, {"-q", "--json"}, 1},
      {{"a.0001.exr", "a.0003.exr"}, {"-q", "--sequences", "--frame-list"}, 1},
      {{"f1.txt", "f3.txt"}, {"-q", "--output", "-"}, 1},
      {{"f1.txt", "f3.txt"}, {"-q", "--json", "--output", "-"}, 1},
  };
  for (const QuietCase& c : cases) {
    const TempFolder folder;
    make(folder, c.names);
    std::vector<std::string> args = c.options;
    args.emplace_back(".");
    const CommandResult r = qvn_check(args, folder.str());
    EXPECT_EQ(r.out, "") << c.options.back();
    EXPECT_EQ(r.err, "") << c.options.back();
    EXPECT_EQ(r.status, c.status) << c.options.back();
  }
  // A folder that cannot be listed still gives 2 under -q, so a script can tell it from gaps.
  EXPECT_EQ(qvn_check({"-q", "/nonexistent-qvn-folder"}).status, 2);
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline, and a last line without one is kept just the same.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(Explain, EachNameWithItsNumberOrWhyNone) {
  struct ExplainCase {
    // The explaining option has to come first: the comparison below drops the first option to get
    // the same run without explanations.
    std::vector<std::string> options;
    std::vector<std::string> want;  // sorted: a listing's order is the file system's
  };
  // sh010 is the entry that shows the rules apart: --sequences refuses it as a folder, while the
  // leading rule reads it as 10. The hidden file is refused under both, although its name has a
  // digit.
  const ExplainCase cases[] = {
      {{"-v", "--sequences"},
       {"./.hidden3: no number, it begins with \".\"", "./a.0012.exr: 12",
        "./notes.txt: no number, none where the frame rule looks",
        "./sh010: no number, a folder, not a frame"}},
      {{"--explain"},
       {"./.hidden3: no number, it begins with \".\"", "./a.0012.exr: 12",
        "./notes.txt: no number, none where the leading rule looks", "./sh010: 10"}},
  };
  for (const ExplainCase& c : cases) {
    const TempFolder folder;
    make(folder, {"a.0012.exr", "notes.txt", ".hidden3", "sh010/"});
    std::vector<std::string> args = c.options;
    args.emplace_back(".");
    const CommandResult r = qvn_check(args, folder.str());
    EXPECT_EQ(sorted_lines(r.err), c.want) << c.options.front();
    // Standard output holds the report as ever.
    std::vector<std::string> plain(std::next(c.options.begin()), c.options.end());
    plain.emplace_back(".");
    // Explanations go to standard error alone, so a script reading the report gets the same bytes
    // with or without them.
    EXPECT_EQ(r.out, qvn_check(plain, folder.str()).out) << c.options.front();
  }
  // Names read from a list are explained as they were given, path included, and nothing has to
  // exist on disk.
  const CommandResult listed = test::qvn_check_reading({"-v", "--names", "-"}, "d/x7.txt\ny.txt\n");
  EXPECT_EQ(sorted_lines(listed.err),
            (std::vector<std::string>{"d/x7.txt: 7",
                                      "y.txt: no number, none where the leading "
                                      "rule looks"}));
}

TEST(OutputToStandardOutput, TheSameBytesAsTheFile) {
  const TempFolder folder;
  make(folder, {"f1.txt", "f4.txt"});
  // The report file gets a folder of its own, so it never becomes an entry of the folder being
  // checked.
  const TempFolder out;
  for (const std::vector<std::string>& form :
       std::vector<std::vector<std::string>>{{}, {"--json"}, {"--json", "--sequences"}}) {
    std::vector<std::string> to_file = form;
    to_file.insert(to_file.end(), {"--output", out.str() + "/r", folder.str()});
    std::vector<std::string> to_stdout = form;
    to_stdout.insert(to_stdout.end(), {"--output", "-", folder.str()});
    // Stops here if the first run did not report the gap at 2 and 3, since there may then be no
    // file to compare with.
    ASSERT_EQ(qvn_check(to_file).status, 1);
    const CommandResult r = qvn_check(to_stdout);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, test::read_bytes(out.str() + "/r")) << form.size();
    // Two empty reports would pass the comparison above, so the text must also hold something.
    EXPECT_NE(r.out, "");
  }
}

TEST(NullShortForm, ZeroIsNull) {
  // Each '\0' is appended as a character, because a literal with the zero inside would be cut at
  // it when turned into a string. Every name, the last one too, ends with its zero.
  const std::string listing = std::string("a1.txt") + '\0' + "a3.txt" + '\0';
  const CommandResult r = test::qvn_check_reading({"-0", "--names", "-"}, listing);
  // Names without a folder part are reported under ".", with a heading even though it is the only
  // folder.
  EXPECT_EQ(r.out, ".:\n2\n") << r.err;
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace qvn
