#include "check/folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/posix_file_system.h"
#include "tests/check/number_ranges.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using Outcome = FolderCheck::Outcome;
using test::range;

class FolderCheckTest : public ::testing::Test {
 protected:
  FolderCheck check(const std::string& folder, Rule rule, Positions positions = {5, 5}) {
    std::filesystem::path path;
    EXPECT_TRUE(fs_.full_path(folder, path).ok());
    return check_folder(fs_, path, CheckSettings{rule, positions, {}, false, false}, pacer_);
  }
  PosixFileSystem fs_;
  Pacer pacer_;
};

TEST_F(FolderCheckTest, WorkedFolder) {
  const test::TempFolder folder;
  for (const char* name : {"a03.txt", "a01.txt", "a05.txt", "a01.bak", "a08.txt"})
    folder.touch(name);
  const FolderCheck c = check(folder.str(), Rule::leading);
  EXPECT_EQ(c.outcome, Outcome::missing);
  EXPECT_EQ(c.serial_count, 5U);
  EXPECT_EQ(c.gaps, (std::vector<NumberRange>{range(2, 1), range(4, 1), range(6, 2)}));
}

TEST_F(FolderCheckTest, SubfoldersAndHiddenFilesTakePartButDotNamesDoNot) {
  const test::TempFolder folder;
  folder.touch("f1");
  folder.touch(".f2");
  std::filesystem::create_directory(folder.path() / "box03.old");
  const FolderCheck c = check(folder.str(), Rule::leading);
  EXPECT_EQ(c.serial_count, 2U);
  EXPECT_EQ(c.gaps, (std::vector<NumberRange>{range(2, 1)}));
}

TEST_F(FolderCheckTest, NoNumbersAndUnlistableFolders) {
  const test::TempFolder folder;
  folder.touch("readme.txt");
  folder.touch(".hidden7");
  EXPECT_EQ(check(folder.str(), Rule::leading).outcome, Outcome::no_numbers);
  // Under the position rule every name without a leading dot yields a number.
  EXPECT_EQ(check(folder.str(), Rule::position).outcome, Outcome::none_missing);

  const FolderCheck gone = check(folder.str() + "/gone", Rule::leading);
  EXPECT_EQ(gone.outcome, Outcome::no_numbers);
  EXPECT_EQ(gone.listing.code, FsCode::not_found);
  const FolderCheck file = check(folder.str() + "/readme.txt", Rule::leading);
  EXPECT_EQ(file.outcome, Outcome::no_numbers);
  EXPECT_FALSE(file.listing.ok());
}

TEST_F(FolderCheckTest, ServesTheWindowSystemWhileItWorks) {
  const test::TempFolder folder;
  for (int i = 0; i < 6000; i += 2) folder.touch("n" + std::to_string(i));
  int served = 0;
  Pacer pacer([&] { ++served; }, std::chrono::nanoseconds(0));
  std::filesystem::path path;
  ASSERT_TRUE(fs_.full_path(folder.str(), path).ok());
  const FolderCheck c = check_folder(fs_, path, CheckSettings{}, pacer);
  EXPECT_EQ(c.missing_count, 2999U);
  EXPECT_GE(served, 3000 / 256);
}

TEST_F(FolderCheckTest, NumbersBeyondBinary64AreNeitherMergedNorSkipped) {
  struct Case {
    std::vector<std::string> names;
    Outcome outcome;
    std::vector<NumberRange> gaps;
  };
  const Case cases[] = {
      {{"9007199254740990.txt", "9007199254740993.txt"},
       Outcome::missing,
       {NumberRange{serial_of(9007199254740991), 2}}},
      {{"100000000000000001", "100000000000000003", "100000000000000009"},
       Outcome::missing,
       {NumberRange{serial_of(100000000000000002), 1},
        NumberRange{serial_of(100000000000000004), 5}}},
      // Too long to hold: refused rather than found to have nothing missing.
      {{"100000000000000000001", "100000000000000000003", "100000000000000000009"},
       Outcome::too_large,
       {}},
  };
  for (const Case& c : cases) {
    const test::TempFolder folder;
    for (const std::string& name : c.names) folder.touch(name);
    const FolderCheck check = this->check(folder.str(), Rule::leading);
    EXPECT_EQ(check.outcome, c.outcome) << c.names.front();
    EXPECT_EQ(check.gaps, c.gaps) << c.names.front();
  }
}

// One line per sequence: pattern, smallest-largest, count, missing numbers, mixed padding.
std::vector<std::string> summary(const FolderCheck& check) {
  std::vector<std::string> out;
  for (const Sequence& s : check.sequences) {
    std::string line = sequence_pattern(s) + " " + plain_serial_text(s.check.smallest) + "-" +
                       plain_serial_text(s.check.largest) + " n" +
                       std::to_string(s.check.serial_count);
    for_each_number(s.check.gaps, [&](SerialNumber n) { line += " -" + plain_serial_text(n); });
    for_each_number(s.check.outside, [&](SerialNumber n) { line += " +" + plain_serial_text(n); });
    for (const Duplicate& d : s.check.duplicates) line += " =" + plain_serial_text(d.number);
    if (s.mixed_padding) line += " mixed";
    out.push_back(line);
  }
  return out;
}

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
      "shot_v002.%04d.exr 1-1 n1",
      "take.%04d.tif 12-13 n2 mixed",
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
      {{"s.012.exr", "s.0013.exr"}, 3, true},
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

TEST(Sequences, AFolderOnDiskAsAListing) {
  const test::TempFolder folder;
  for (const char* name : {"a.0001.exr", "a.0003.exr", "b.0001.exr", ".hidden.0002.exr"})
    folder.touch(name);
  PosixFileSystem fs;
  std::filesystem::path path;
  ASSERT_TRUE(fs.full_path(folder.str(), path).ok());
  Pacer pacer;
  const FolderCheck check =
      check_folder(fs, path, CheckSettings{Rule::frame, {}, {}, false, true}, pacer);
  EXPECT_EQ(summary(check),
            (std::vector<std::string>{"a.%04d.exr 1-3 n2 -2", "b.%04d.exr 1-1 n1"}));
  EXPECT_TRUE(check.listing.ok());
}

}  // namespace
}  // namespace qvn
