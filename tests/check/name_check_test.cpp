// Names taken one by one: sequences, expected ranges per sequence, duplicates.
#include "check/folder_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/check/sequence_summary.h"

namespace qvn {
namespace {

using Outcome = FolderCheck::Outcome;
using test::summary;

FolderCheck check_names(const std::vector<std::string>& names, const CheckSettings& settings) {
  Pacer pacer;
  NameCheck check(settings, pacer);
  for (const std::string& name : names) check.add(name);
  return check.finish();
}

TEST(Sequences, AMixedFolderSplitsByTheBytesAroundTheNumber) {
  const std::vector<std::string> names = {
      ".", "..", "notes.txt",
      // two render passes
      "beauty.0001.exr", "beauty.0002.exr", "beauty.0004.exr", "depth.0001.exr", "depth.0002.exr",
      // a camera's JPG and RAW pairs
      "DSC_1234.JPG", "DSC_1235.JPG", "DSC_1237.JPG", "DSC_1234.NEF", "DSC_1237.NEF",
      // versions in the name
      "shot_v001.0001.exr", "shot_v001.0003.exr", "shot_v002.0001.exr",
      // digits only, and no padding
      "1", "2", "4", "img1.png", "img2.png", "img10.png",
      // the padding reaches its width at 999 -> 1000
      "shot.0998.exr", "shot.0999.exr", "shot.1000.exr", "shot.1002.exr",
      // padding that disagrees, and a percent sign that a pattern must double
      "take.0012.tif", "take.13.tif", "100%_01.png", "100%_02.png",
      // a second copy counts in its own sequence
      "scan012.jpg", "scan012 (1).jpg", "scan013.jpg"};
  CheckSettings settings{Rule::frame, {}, {}, true, true};
  const std::vector<std::string> want = {
      "%d 1-4 n3 -3",
      "100%%_%02d.png 1-2 n2",
      "DSC_%d.JPG 1234-1237 n3 -1236",
      "DSC_%d.NEF 1234-1237 n2 -1235 -1236",
      "beauty.%04d.exr 1-4 n3 -3",
      "depth.%04d.exr 1-2 n2",
      "img%d.png 1-10 n3 -3 -4 -5 -6 -7 -8 -9",
      "scan%03d.jpg 12-13 n3 =12",
      "shot.%04d.exr 998-1002 n4 -1001",
      "shot_v001.%04d.exr 1-3 n2 -2",
      "take.%04d.tif 12-13 n2 mixed",
      "single shot_v002.0001.exr 1",
  };
  const FolderCheck check = check_names(names, settings);
  EXPECT_EQ(summary(check), want);
  EXPECT_EQ(check.outcome, Outcome::missing);
  EXPECT_EQ(check.serial_count, 30U);
  EXPECT_EQ(check.missing_count, 14U);
  EXPECT_TRUE(check.gaps.empty());
}

TEST(Sequences, PaddingAgreesOrIsReportedAsMixed) {
  struct Case {
    std::vector<std::string> names;
    std::size_t padding;
    bool mixed;
  };
  const Case cases[] = {
      {{"s.0999.exr", "s.1000.exr", "s.12345.exr"}, 4, false},
      {{"s.0012.exr", "s.13.exr"}, 4, true},
      // The most common width, the wider of two as common, whatever the order of the names.
      {{"s.012.exr", "s.0013.exr"}, 4, true},
      {{"s.0013.exr", "s.012.exr"}, 4, true},
      {{"s.013.exr", "s.0012.exr", "s.0014.exr"}, 4, true},
      {{"s.0013.exr", "s.012.exr", "s.014.exr"}, 3, true},
      {{"s.7.exr", "s.12.exr"}, 0, false},
      {{"7.jpg", "007.jpg"}, 3, true},
  };
  for (const Case& c : cases) {
    const FolderCheck check = check_names(c.names, CheckSettings{Rule::frame, {}, {}, false, true});
    ASSERT_EQ(check.sequences.size(), 1U) << c.names.front();
    EXPECT_EQ(check.sequences[0].padding, c.padding) << c.names.front();
    EXPECT_EQ(check.sequences[0].mixed_padding, c.mixed) << c.names.front();
  }
}

TEST(Sequences, TheExpectedRangeAppliesToEachSequence) {
  const std::vector<std::string> names = {"a.0002.exr", "a.0003.exr", "b.0001.exr", "b.0009.exr",
                                          "b.0012.exr"};
  const std::vector<std::string> want = {
      "a.%04d.exr 2-3 n2 -1 -4 -5",
      "b.%04d.exr 1-12 n3 -2 -3 -4 -5 +9 +12",
  };
  const CheckSettings settings{Rule::frame, {}, ExpectedRange{1, 5}, false, true};
  const FolderCheck check = check_names(names, settings);
  EXPECT_EQ(summary(check), want);
  EXPECT_EQ(check.missing_count, 7U);
  EXPECT_EQ(check.outside_count, 2U);
}

TEST(Sequences, ARunPast64BitsIsRefusedWhateverItWrapsTo) {
  // 2^64 and 2^64 * 10 wrap to exactly 0 in 64 bits; they must not stand in for 0.
  const std::vector<std::string> names = {"0.txt",
                                          "1.txt",
                                          "18446744073709551616.txt",
                                          "shot.0000.exr",
                                          "shot.184467440737095516160.exr",
                                          "shot.0001.exr",
                                          "take.0001.exr",
                                          "take.0003.exr"};
  const FolderCheck plain = check_names(names, CheckSettings{Rule::leading, {}, {}, true, false});
  EXPECT_EQ(plain.outcome, Outcome::too_large);
  EXPECT_TRUE(plain.duplicates.empty());
  const FolderCheck split = check_names(names, CheckSettings{Rule::frame, {}, {}, true, true});
  ASSERT_EQ(split.sequences.size(), 3U);
  const std::vector<Outcome> want = {Outcome::too_large, Outcome::too_large, Outcome::missing};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(split.sequences[i].check.outcome, want[i]) << sequence_pattern(split.sequences[i]);
    EXPECT_TRUE(split.sequences[i].check.duplicates.empty()) << i;
  }
  EXPECT_EQ(split.outcome, Outcome::too_large);
}

// A copy mark before the extension is no part of a sequence's name, whichever rule read the
// number; an empty span of the position rule stands where it starts.
TEST(Sequences, CopyMarksAndEmptySpansUnderEveryRule) {
  struct Case {
    std::vector<std::string> names;
    CheckSettings settings;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{"scan012.jpg", "scan012 (1).jpg", "scan014.jpg"},
       CheckSettings{Rule::leading, {}, {}, true, true},
       {"scan%03d.jpg 12-14 n3 -13 =12"}},
      {{"p5 (2).tif", "p7.tif", "p8 (12)"},
       CheckSettings{Rule::leading, {}, {}, false, true},
       {"p%d.tif 5-7 n2 -6", "single p8 (12) 8"}},
      {{"abc", "abd"},
       CheckSettings{Rule::position, Positions{4, 4}, {}, false, true},
       {"single abc 0", "single abd 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(check_names(c.names, c.settings)), c.want);
}

TEST(Duplicates, EntriesThatCarryTheSameNumber) {
  struct Case {
    std::vector<std::string> names;
    Rule rule;
    std::vector<Duplicate> want;
  };
  const Case cases[] = {
      {{"scan012.jpg", "scan012 (1).jpg", "scan011.jpg"},
       Rule::frame,
       {{serial_of(12), {"scan012.jpg", "scan012 (1).jpg"}}}},
      {{"7.jpg", "8.jpg", "007.jpg"}, Rule::leading, {{serial_of(7), {"7.jpg", "007.jpg"}}}},
      {{"a1", "a2"}, Rule::leading, {}},
  };
  for (const Case& c : cases) {
    const FolderCheck check = check_names(c.names, CheckSettings{c.rule, {}, {}, true, false});
    EXPECT_EQ(check.duplicates, c.want) << c.names.front();
  }
  // Without asking, no names are kept and none are listed.
  EXPECT_TRUE(check_names({"7.jpg", "007.jpg"}, CheckSettings{}).duplicates.empty());
}

}  // namespace
}  // namespace qvn
