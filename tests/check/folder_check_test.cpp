/*
 * Runs check_folder over real temporary folders and compares the outcome, the counts and the gap
 * ranges with hand-worked values. The fixture turns a folder's text into a full path, adds
 * settings with duplicates and sequences switched off, and passes its own file system and pacer
 * along. Tests that need a counting pacer, a recording file system or a split into sequences call
 * check_folder directly instead.
 */
#include "check/folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/posix_file_system.h"
#include "tests/check/number_ranges.h"
#include "tests/check/sequence_summary.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using Outcome = FolderCheck::Outcome;
using test::range;
using test::summary;

class FolderCheckTest : public ::testing::Test {
 protected:
  // The positions matter to the position rule alone, so the other tests leave them at their
  // default. A path that cannot be resolved fails the test but does not stop it.
  FolderCheck check(const std::string& folder, Rule rule, Positions positions = {5, 5}) {
    std::filesystem::path path;
    EXPECT_TRUE(fs_.full_path(folder, path).ok());
    return check_folder(fs_, path, CheckSettings{rule, positions, {}, false, false}, pacer_);
  }
  PosixFileSystem fs_;
  Pacer pacer_;
};

// The names carry 3, 1, 5, 1 and 8. The repeated 1 counts among the five serials yet opens no gap,
// and 6 and 7 form one range of two.
TEST_F(FolderCheckTest, WorkedFolder) {
  const test::TempFolder folder;
  for (const char* name : {"a03.txt", "a01.txt", "a05.txt", "a01.bak", "a08.txt"})
    folder.touch(name);
  const FolderCheck c = check(folder.str(), Rule::leading);
  EXPECT_EQ(c.outcome, Outcome::missing);
  EXPECT_EQ(c.serial_count, 5U);
  EXPECT_EQ(c.gaps, (std::vector<NumberRange>{range(2, 1), range(4, 1), range(6, 2)}));
}

// The folder box03.old gives 3 and f1 gives 1. Had .f2 been read, 2 would not be missing and the
// count would be 3.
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

  // A folder that cannot be listed has the same outcome as one without numbers, so a caller has to
  // look at the listing status to tell them apart.
  const FolderCheck gone = check(folder.str() + "/gone", Rule::leading);
  EXPECT_EQ(gone.outcome, Outcome::no_numbers);
  EXPECT_EQ(gone.listing.code, FsCode::not_found);
  const FolderCheck file = check(folder.str() + "/readme.txt", Rule::leading);
  EXPECT_EQ(file.outcome, Outcome::no_numbers);
  EXPECT_FALSE(file.listing.ok());
}

TEST_F(FolderCheckTest, ServesTheWindowSystemWhileItWorks) {
  const test::TempFolder folder;
  // Creates 3000 files numbered 0 to 5998 in steps of two, which leaves 2999 odd numbers between
  // them.
  for (int i = 0; i < 6000; i += 2) folder.touch("n" + std::to_string(i));
  int served = 0;
  Pacer pacer([&] { ++served; }, std::chrono::nanoseconds(0));
  std::filesystem::path path;
  ASSERT_TRUE(fs_.full_path(folder.str(), path).ok());
  const FolderCheck c = check_folder(fs_, path, CheckSettings{}, pacer);
  EXPECT_EQ(c.missing_count, 2999U);
  // Integer division makes this at least 11 calls, about one per 256 names.
  EXPECT_GE(served, 3000 / 256);
}

TEST_F(FolderCheckTest, NumbersBeyondBinary64AreNeitherMergedNorSkipped) {
  struct Case {
    std::vector<std::string> names;
    Outcome outcome;
    std::vector<NumberRange> gaps;
  };
  // Binary64 rounds 9007199254740993 to 9007199254740992, which would shorten the first gap to one
  // number. Near 10^17 its values lie 16 apart, so the names ending in 1 and 3 would become one
  // number.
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
    // The local variable hides the fixture's method of the same name, hence the explicit this.
    const FolderCheck check = this->check(folder.str(), Rule::leading);
    EXPECT_EQ(check.outcome, c.outcome) << c.names.front();
    EXPECT_EQ(check.gaps, c.gaps) << c.names.front();
  }
}

// The window program's rules read every entry's name, folders' too, so its listing needs none
// of their types; frames and sequences pass folders over.
TEST(FolderCheckListing, AsksForTypesOnlyWhereFoldersArePassedOver) {
  const test::TempFolder folder;
  folder.touch("shot0001.exr");
  struct Case {
    CheckSettings settings;
    const char* asked;
  };
  const Case cases[] = {
      {CheckSettings{Rule::leading, {}, {}, false, false}, "names"},
      {CheckSettings{Rule::trailing, {}, {}, false, false}, "names"},
      {CheckSettings{Rule::position, {5, 5}, {}, false, false}, "names"},
      {CheckSettings{Rule::frame, {}, {}, false, false}, "types"},
      {CheckSettings{Rule::leading, {}, {}, false, true}, "types"},
  };
  for (const Case& c : cases) {
    test::ListingsAsked fs;
    Pacer pacer;
    EXPECT_EQ(check_folder(fs, folder.path(), c.settings, pacer).serial_count, 1U);
    // Comparing the whole vector also fails if the folder is listed a second time.
    EXPECT_EQ(fs.asked, std::vector<std::string>{c.asked}) << static_cast<int>(c.settings.rule);
  }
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
            (std::vector<std::string>{"a.%04d.exr 1-3 n2 -2", "single b.0001.exr 1"}));
  EXPECT_TRUE(check.listing.ok());
}

}  // namespace
}  // namespace qvn
