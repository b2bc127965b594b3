// A sequence pattern given in place of a FOLDER: the built qvn-check on small folders made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::fill;
using test::qvn_check;
using test::TempFolder;

// render/ holds shot frames 1, 2, 4 and 5 of four digits, one of two, another sequence, and a
// folder named as frame 3 would be, which is no frame.
void make_render(const TempFolder& root) {
  fill(root, {"render/shot.0001.exr", "render/shot.0002.exr", "render/shot.0004.exr",
              "render/shot.0005.exr", "render/shot.01.exr", "render/beauty.0001.exr",
              "render/beauty.0003.exr"});
  // Were this folder counted as a frame, 3 would not be missing from the shot sequence, and the
  // cases below expect that it is.
  std::filesystem::create_directories(root.path() / "render/shot.0003.exr");
}

void check_cases(const std::vector<test::ArgumentCase>& cases) {
  test::check_argument_cases(cases, make_render);
}

TEST(PatternArgument, EachFormPicksItsSequence) {
  // Each case gives the arguments, the whole standard output and the exit status: 1 for missing
  // frames, 0 for none missing, 3 when no name fits. A single # stands for four digits and each @
  // for one, so #, ####, @@@@ and %04d all pick frames 1, 2, 4 and 5, while the heading repeats
  // the pattern as it was typed.
  check_cases({
      {{"render/shot.%04d.exr"}, "shot.%04d.exr: 1 to 5, 4 entries, 1 missing\n  3\n", 1},
      {{"render/shot.####.exr"}, "shot.####.exr: 1 to 5, 4 entries, 1 missing\n  3\n", 1},
      {{"render/shot.#.exr"}, "shot.#.exr: 1 to 5, 4 entries, 1 missing\n  3\n", 1},
      {{"render/shot.@@@@.exr"}, "shot.@@@@.exr: 1 to 5, 4 entries, 1 missing\n  3\n", 1},
      {{"--ranges", "render/beauty.%04d.exr"},
       "beauty.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\n",
       1},
      // Two digits: shot.01.exr alone, a single as --sequences lists it.
      {{"render/shot.@@.exr"}, "single 1: \"shot.01.exr\"\n", 0},
      // %d pads nothing, so no shot frame fits.
      {{"render/shot.%d.exr"}, "", 3},
  });
}

TEST(PatternArgument, TheRangeFormGivesTheFramesExpected) {
  // The heading tells the frames found, and the lines below compare them with the range. 1-5x2
  // expects 1, 3 and 5, so 3 is missing while 2 and 4 are outside; 2-4 expects 2, 3 and 4, which
  // leaves 1 and 5 outside. For beauty, which has only 1 and 3, the range 1-6 leaves 2 and 4-6.
  check_cases({
      {{"render/shot.1-6#.exr"}, "shot.1-6#.exr: 1 to 5, 4 entries, 2 missing\n  3\n  6\n", 1},
      {{"render/shot.1-5x2#.exr"},
       "shot.1-5x2#.exr: 1 to 5, 4 entries, 1 missing, 2 outside\n  3\n  outside 2\n"
       "  outside 4\n",
       1},
      {{"render/shot.2-4@@@@.exr"},
       "shot.2-4@@@@.exr: 1 to 5, 4 entries, 1 missing, 2 outside\n  3\n  outside 1\n"
       "  outside 5\n",
       1},
      // The same frames twice are one expectation.
      {{"--frame-list", "render/shot.1-6#.exr", "render/beauty.1-6#.exr"},
       "render/shot.1-6#.exr: 3,6\nrender/beauty.1-6#.exr: 2,4-6\n",
       1},
  });
}

TEST(PatternArgument, FrameListAndSeveralArguments) {
  // One pattern prints its bare list; with two, each list follows its pattern. Checked as a
  // folder, render counts shot.01.exr in the shot sequence, hence 5 entries and mixed padding,
  // where shot.####.exr picks only the 4 names of four digits. The last case finds nothing because
  // the root holds only render.
  check_cases({
      {{"--frame-list", "render/shot.%04d.exr"}, "3\n", 1},
      {{"--frame-list", "render/shot.%04d.exr", "render/beauty.####.exr"},
       "render/shot.%04d.exr: 3\nrender/beauty.####.exr: 2\n",
       1},
      // A folder beside a pattern is checked by sequences too, under its path.
      {{"render/shot.####.exr", "render"},
       "render:\nshot.####.exr: 1 to 5, 4 entries, 1 missing\n  3\n\nrender:\n"
       "beauty.%04d.exr: 1 to 3, 2 entries, 1 missing\n  2\nshot.%04d.exr: 1 to 5, 5 entries, "
       "1 missing, mixed padding\n  3\n",
       1},
      // Without a folder the pattern names the current one.
      {{"--frame-list", "shot.%04d.exr"}, "", 3},
  });
}

// roll/ holds frames -5, -4, -2, -1, 0, 1, 3 and 5 as printf("%04d") names them.
void make_roll(const TempFolder& root) {
  // The minus sign takes one of the four places, so -5 is written -005 with three digits. The gaps
  // between the first and last frame are -3, 2 and 4.
  fill(root,
       {"roll/shot.-005.exr", "roll/shot.-004.exr", "roll/shot.-002.exr", "roll/shot.-001.exr",
        "roll/shot.0000.exr", "roll/shot.0001.exr", "roll/shot.0003.exr", "roll/shot.0005.exr"});
}

TEST(PatternArgument, FramesBelowZeroInEveryForm) {
  // Each dash is either a sign or the range's middle: -7--4 runs from -7 to -4, and its missing
  // frames -7 and -6 print as -7--6. --frame-list leaves out frames beyond the range, so -3-2
  // gives -3,2 without a word on -5 or 5. With -6-6x2 only even numbers are expected, and -4, -2
  // and 0 are there.
  test::check_argument_cases(
      {
          {{"--frames=-5-5", "roll/shot.%04d.exr"},
           "shot.%04d.exr: -5 to 5, 8 entries, 3 missing\n  -3\n  2\n  4\n",
           1},
          {{"roll/shot.-5-5#.exr"},
           "shot.-5-5#.exr: -5 to 5, 8 entries, 3 missing\n  -3\n  2\n  4\n",
           1},
          {{"--frame-list", "roll/shot.-3-2#.exr"}, "-3,2\n", 1},
          {{"--frame-list", "roll/shot.-7--4@@@@.exr"}, "-7--6\n", 1},
          {{"--frame-list", "roll/shot.$F4.exr"}, "-3,2,4\n", 1},
          {{"--frame-list", "roll/shot.-6-6%04d.exr"}, "-6,-3,2,4,6\n", 1},
          {{"--frame-list", "roll/shot.%04d.exr -6-6x2"}, "-6,2,4,6\n", 1},
      },
      make_roll);
}

TEST(PatternArgument, AnLssLineOnlyWhereNoEntryHasItsName) {
  const TempFolder root;
  make_roll(root);
  // Read as a pattern followed by a range, this expects 0 to 6; 0, 1, 3 and 5 are there, so 2, 4
  // and 6 are missing.
  const CommandResult line = qvn_check({"--frame-list", "roll/shot.%04d.exr 0-6"}, root.str());
  EXPECT_EQ(line.out, "2,4,6\n") << line.err;
  EXPECT_EQ(line.status, 1);
  // The arguments stay the same and only the tree changes: a folder of exactly that name now wins,
  // and the gap between its f1 and f3 is 2. The first run has to come before this fill.
  fill(root, {"roll/shot.%04d.exr 0-6/f1.txt", "roll/shot.%04d.exr 0-6/f3.txt"});
  const CommandResult folder = qvn_check({"--frame-list", "roll/shot.%04d.exr 0-6"}, root.str());
  EXPECT_EQ(folder.out, "2\n") << folder.err;
  EXPECT_EQ(folder.status, 1);
}

// Each pattern --sequences shows, given back, selects that sequence: the same lines.
TEST(PatternArgument, EveryPatternShownSelectsItsSequence) {
  const TempFolder root;
  // The fixed parts of these names hold characters that patterns also use: #, @, %, $F, and dashes
  // between digits that could read as a range or a sign. Each sequence has a gap, so each has
  // status 1 when run alone.
  fill(root, {"f/a#b.0001.exr",   "f/a#b.0003.exr",   "f/icon@2x.001.png",  "f/icon@2x.003.png",
              "f/100%_0001.png",  "f/100%_0004.png",  "f/cost$F.0001.exr",  "f/cost$F.0003.exr",
              "f/sh010-0001.exr", "f/sh010-0003.exr", "f/take1-2.0001.exr", "f/take1-2.0003.exr",
              "f/shot.-005.exr",  "f/shot.-003.exr",  "f/x@@.1.tif",        "f/x@@.3.tif",
              "f/a1-2x0001.exr",  "f/a1-2x0003.exr",  "f/copy.0001.exr",    "f/copy.0002 (1).exr",
              "f/copy.0004.exr"});
  const CommandResult all = qvn_check({"--sequences", "f"}, root.str());
  ASSERT_EQ(all.status, 1) << all.err;
  std::istringstream lines(all.out);
  std::vector<std::string> blocks;
  // An indented line belongs to the heading before it. The check for an empty list must come
  // first, because back() on an empty vector is undefined.
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("  ")) {
      ASSERT_FALSE(blocks.empty()) << all.out;
      blocks.back() += line + "\n";
    } else {
      blocks.push_back(line + "\n");
    }
  }
  // Without this count, a sequence left out of the listing would go untested by the loop below.
  ASSERT_EQ(blocks.size(), 10U) << all.out;
  for (const std::string& block : blocks) {
    // The heading shows the pattern without its folder, so f/ is put back before it is given as an
    // argument. The whole block is compared, missing numbers included.
    const std::string pattern = block.substr(0, block.find(": "));
    const CommandResult one = qvn_check({"f/" + pattern}, root.str());
    EXPECT_EQ(one.out, block) << pattern << "\n" << one.err;
    EXPECT_EQ(one.status, 1) << pattern;
  }
}

TEST(PatternArgument, InTheJsonDocument) {
  const TempFolder root;
  make_render(root);
  const CommandResult r = qvn_check({"--json", "render/shot.1-6####.exr"}, root.str());
  EXPECT_EQ(r.status, 1) << r.err;
  // "selection" keeps the argument's spelling with its range, while "pattern" is written with
  // %04d. The expected frames end at 6 but "last" is 5, the last one found; 3 and 6 make the
  // missing count 2.
  for (const char* part : {
           R"("expected":{"first":1,"last":6,"frames":[{"first":1,"last":6,"step":1}]})",
           R"("sequences":true)",
           R"({"path":"render","selection":"shot.1-6####.exr","status":1,"sequences":[)",
           R"({"pattern":"shot.%04d.exr","head":"shot.","tail":".exr","padding":4,)",
           R"("count":4,"first":1,"last":5,"missing_count":2,)",
           R"("singles":[]}],"status":1})",
       }) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
}

TEST(PatternArgument, ANameThatExistsIsTakenAsIt) {
  const TempFolder root;
  // A folder and a file whose names read as patterns.
  fill(root,
       {"shot.%04d.exr/a1", "shot.%04d.exr/a3", "shot.0001.exr", "shot.0003.exr", "take.####.exr"});
  // Taken as a pattern, the name would pick shot.0001.exr and shot.0003.exr and print a heading
  // line first. The bare 2 shows that the folder's a1 and a3 were checked instead.
  const CommandResult folder = qvn_check({"shot.%04d.exr"}, root.str());
  EXPECT_EQ(folder.out, "2\n") << folder.err;
  EXPECT_EQ(folder.status, 1);
  // Now a frame fits the pattern too, yet the file of that very name still wins, and a file cannot
  // be listed.
  fill(root, {"take.0001.exr"});
  const CommandResult file = qvn_check({"take.####.exr"}, root.str());
  EXPECT_EQ(file.out, "");
  EXPECT_NE(file.err.find("cannot list take.####.exr"), std::string::npos) << file.err;
  EXPECT_EQ(file.status, 2);
  // A link that leads nowhere is a name that exists too.
  std::filesystem::create_symlink("nowhere", root.path() / "dead.%04d.exr");
  const CommandResult link = qvn_check({"dead.%04d.exr"}, root.str());
  EXPECT_NE(link.err.find("cannot list dead.%04d.exr"), std::string::npos) << link.err;
  EXPECT_EQ(link.status, 2);
}

TEST(PatternArgument, WhatGoesWithItAndWhatNot) {
  const TempFolder root;
  make_render(root);
  const TempFolder listing_folder;
  const std::string listing = listing_folder.touch("list.txt", "render/shot.0001.exr\n");
  struct Refusal {
    std::vector<std::string> args;
    const char* message;  // a part of it
  };
  // Two patterns may carry ranges only if these agree: 1-6 beside 1-9 is refused, while 1-6 given
  // twice passes in an earlier test. Each refusal has status 2 and leaves standard output empty.
  const Refusal cases[] = {
      {{"-r", "render/shot.%04d.exr"}, "names no tree to walk with -r"},
      {{"--output", "out.txt", "render/shot.%04d.exr"}, "--output without --json"},
      {{"--frames", "1-5", "render/shot.1-6#.exr"}, "both give the frames expected"},
      {{"--first", "1", "render/shot.1-6#.exr"}, "both give the frames expected"},
      {{"render/shot.1-6#.exr", "render/beauty.1-9#.exr"}, "different frames"},
      {{"render/shot.##.exr"}, "is no file or folder, nor a sequence pattern: ## is 2 digits"},
      {{"render/shot.%4d.exr"}, "pads with blanks"},
      {{"--names", listing, "render/shot.%04d.exr"}, "give either --names or FOLDER"},
  };
  for (const Refusal& c : cases) {
    const CommandResult r = qvn_check(c.args, root.str());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
  }
  // The refused run with --output must not have created its file.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "out.txt"));
  // With --json the document goes to the file; a folder that is not there cannot be listed.
  EXPECT_EQ(
      qvn_check({"--json", "--output", "out.json", "render/shot.%04d.exr"}, root.str()).status, 1);
  EXPECT_TRUE(std::filesystem::exists(root.path() / "out.json"));
  // A folder that does not exist is an error with status 2, unlike status 3 for an existing folder
  // where no name fits.
  const CommandResult nowhere = qvn_check({"nowhere/shot.%04d.exr"}, root.str());
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_NE(nowhere.err.find("cannot list nowhere:"), std::string::npos) << nowhere.err;
}

TEST(PatternArgument, ExplainTellsTheNamesThatDoNotFit) {
  const TempFolder root;
  make_render(root);
  const CommandResult r = qvn_check({"-v", "render/shot.%04d.exr"}, root.str());
  // The explanations go to standard error, one line for each name under its folder. shot.0003.exr
  // fits the pattern by its text, so its reason is that it is a folder.
  for (const char* line : {"render/shot.0004.exr: 4\n",
                           "render/shot.01.exr: no number, it does not fit shot.%04d.exr\n",
                           "render/beauty.0001.exr: no number, it does not fit shot.%04d.exr\n",
                           "render/shot.0003.exr: no number, a folder, not a frame\n"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  }
}

}  // namespace
}  // namespace qvn
