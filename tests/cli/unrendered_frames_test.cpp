// A pass that rendered nothing: where the frames are expected, a folder or sequence pattern
// that holds none of them misses every one, in each form of output and in trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::fill;
using test::qvn_check;
using test::TempFolder;

// done/ is a complete pass of frames 1-3, empty/ a pass that left nothing, logs/ one that left
// only its log, passes/ a tree of one complete pass and one empty, render/ a few sequences,
// all/ frames 1-9 where a stepped list expects every second one, noted/ a pass with a note beside
// it, lone/ a pass of which one frame came; passes.lst lists a tree like
// passes/ whose second pass left only its log.
void make_passes(const TempFolder& root) {
  std::ofstream(root.path() / "passes.lst")
      << "passes/a\npasses/a/depth.0001.exr\npasses/a/depth.0002.exr\npasses/a/depth.0003.exr\n"
         "passes/c\npasses/c/log.txt\n";
  fill(root, {"done/depth.0001.exr", "done/depth.0002.exr", "done/depth.0003.exr", "logs/log.txt",
              "passes/a/depth.0001.exr", "passes/a/depth.0002.exr", "passes/a/depth.0003.exr",
              "render/beauty.0001.exr", "render/beauty.0002.exr", "noted/depth.0001.exr",
              "noted/depth.0002.exr", "noted/readme1000.txt", "lone/depth.0002.exr"});
  for (int f = 1; f <= 9; ++f) fill(root, {"all/depth.000" + std::to_string(f) + ".exr"});
  std::filesystem::create_directories(root.path() / "empty");
  std::filesystem::create_directories(root.path() / "passes/b");
}

void check_cases(const std::vector<test::ArgumentCase>& cases) {
  test::check_argument_cases(cases, make_passes);
}

TEST(UnrenderedFrames, AFolderWithNoneMissesThemAll) {
  check_cases({
      {{"--frames", "1-3", "empty"}, "1\n2\n3\n", 1},
      {{"--ranges", "--frames", "1-3", "empty"}, "1-3\n", 1},
      {{"--ranges", "--frames", "1-9x4", "logs"}, "1\n5\n9\n", 1},
      {{"--first", "2", "--last", "3", "logs"}, "2\n3\n", 1},
      {{"--frame-list", "--frames", "1-2,7", "empty"}, "1-2,7\n", 1},
      {{"--ranges", "--sequences", "--frames", "4-6", "logs"}, "4-6\n", 1},
      {{"--frame-list", "--sequences", "--frames", "4-6", "empty"}, "4-6\n", 1},
      // Beside a complete pass the status is still that something is missing.
      {{"--frame-list", "--frames", "1-3", "done", "empty"}, "empty: 1-3\n", 1},
      // Only where both ends are expected are the frames known.
      {{"--first", "2", "empty"}, "", 3},
      {{"--sequences", "empty"}, "", 3},
  });
}

TEST(UnrenderedFrames, APatternWithNoneStandsAsASequenceOfNoEntries) {
  check_cases({
      {{"--ranges", "render/depth.1-5#.exr"}, "depth.1-5#.exr: no entries, 5 missing\n  1-5\n", 1},
      {{"render/depth.1-2@@@@.exr"}, "depth.1-2@@@@.exr: no entries, 2 missing\n  1\n  2\n", 1},
      {{"--frame-list", "render/depth.1-5#.exr"}, "1-5\n", 1},
      {{"--frame-list", "--frames", "1-9x4", "render/depth.@@@@.exr"}, "1,5,9\n", 1},
      {{"--frame-list", "render/depth.1-2#.exr", "render/beauty.1-2#.exr"},
       "render/depth.1-2#.exr: 1-2\n",
       1},
      // Without the frames expected a pattern that nothing fits finds nothing.
      {{"render/depth.%04d.exr"}, "", 3},
  });
}

TEST(UnrenderedFrames, ATreesEmptyPassIsMissingNotItsUpperFolder) {
  check_cases({
      {{"--frame-list", "-r", "--frames", "1-3", "passes"}, "passes/b: 1-3\n", 1},
      {{"-r", "--sequences", "--ranges", "--frames", "1-3", "passes"},
       "passes/a:\ndepth.%04d.exr: 1 to 3, 3 entries, 0 missing\n\npasses/b:\n1-3\n",
       1},
      // A listing of the tree knows its upper folder by the paths under it.
      {{"--frame-list", "--names", "passes.lst", "--frames", "1-3"}, "passes/c: 1-3\n", 1},
      {{"--sequences", "--names", "passes.lst", "--frames", "1-3"},
       "passes/a:\ndepth.%04d.exr: 1 to 3, 3 entries, 0 missing\n\npasses/c:\n1\n2\n3\n",
       1},
  });
}

// A name alone in its pattern is a pass of one frame where it is one of the frames expected, and
// a note beside the frames where it is none of them.
TEST(UnrenderedFrames, ALoneNameIsAPassOnlyWithinTheFramesExpected) {
  check_cases({
      {{"--sequences", "--frames", "1-2", "noted"},
       "depth.%04d.exr: 1 to 2, 2 entries, 0 missing\nsingle 1000: \"readme1000.txt\"\n",
       0},
      {{"--sequences", "--frame-list", "--first", "1", "--last", "9", "noted"}, "3-9\n", 1},
      {{"--sequences", "--frame-list", "--first", "1", "--last", "1000", "noted"},
       "depth.%04d.exr: 3-1000\nreadme%d.txt: 1-999\n",
       1},
      {{"--sequences", "--frame-list", "--frames", "1-3", "lone"}, "1,3\n", 1},
      {{"--frame-list", "lone/depth.1-3#.exr"}, "1,3\n", 1},
  });
}

TEST(OutsideFrames, BetweenSteppedFramesAreOneRange) {
  check_cases({
      {{"--ranges", "--frames", "1-9x2", "all"}, "outside 2-8x2\n", 0},
      {{"--ranges", "--frames", "1-9x4", "all"}, "outside 2-4\noutside 6-8\n", 0},
      {{"--ranges", "--frames", "1-5x2", "all"}, "outside 2\noutside 4\noutside 6-9\n", 0},
      {{"--frames", "1-7x3", "all"},
       "outside 2\noutside 3\noutside 5\noutside 6\noutside 8\noutside 9\n",
       0},
      {{"--frame-list", "--frames", "1-9x2", "all"}, "", 0},
  });
}

TEST(UnrenderedFrames, InTheJsonDocument) {
  struct JsonCase {
    std::vector<std::string> args;
    std::vector<std::string> parts;
  };
  const JsonCase cases[] = {
      {{"--json", "--frames", "1-5", "empty"},
       {R"("outcome":"missing","status":1,"count":0,"first":null,"last":null,)"
        R"("missing_count":5,"missing":[{"first":1,"last":5}])",
        R"("status":1})"}},
      {{"--json", "--sequences", "--frames", "1-5", "empty"},
       {R"("status":1,"sequences":[],"missing_count":5,"missing":[{"first":1,"last":5}],)"
        R"("singles":[])"}},
      {{"--json", "render/depth.1-5#.exr"},
       {R"("sequences":[{"pattern":"depth.%04d.exr","head":"depth.","tail":".exr","padding":4,)"
        R"("mixed_padding":false,"outcome":"missing","status":1,"count":0,"first":null,)"
        R"("last":null,"missing_count":5,)"}},
  };
  const TempFolder root;
  make_passes(root);
  for (const JsonCase& c : cases) {
    const CommandResult r = qvn_check(c.args, root.str());
    EXPECT_EQ(r.status, 1) << c.args.back() << "\n" << r.err;
    for (const std::string& part : c.parts) {
      EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace qvn
