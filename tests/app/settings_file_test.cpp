/*
 * Tests the settings record in three forms: parsed from bytes, built as pieces, and stored as
 * qvn.ini through the POSIX file system. Parser tests pass byte strings straight in, while the
 * SettingsFile fixture works in temporary folders and compares the bytes on disk. Failures are
 * compared as a pair of phase and code, so an error reported from the wrong stage fails a test
 * even when its code is right.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

namespace qvn {
namespace {

using test::read_bytes;
using test::TempFolder;
using Phase = SettingsStatus::Phase;

// The number a file-system failure is reported with.
int code(FsCode c) {
  return static_cast<int>(c);
}

// What a read or a write failed at, and with which code; {none, 0} when it worked.
std::pair<Phase, int> failure(const SettingsStatus& s) {
  return {s.phase, s.code};
}

Settings parsed(std::string_view bytes) {
  Settings s;
  EXPECT_TRUE(parse_settings(bytes, s).ok()) << bytes;
  return s;
}

const std::string kWorkedFile(
    "\x20\x33\x20\x2C\x22\x43\x3A\x5C\x44\x61\x74\x61\x5C\x6F\x75\x74\x5C\x22"
    "\x2C\x20\x35\x20\x2C\x20\x35\x20\x2C\x1A");
const std::string kFreshFile(
    "\x20\x31\x20\x2C\x22\x22\x2C\x20\x35\x20\x2C\x20\x31\x30\x20\x2C\x1A");

struct ReadCase {
  std::string bytes;
  float rule;
  std::string dir;
  float from;
  float to;
};

TEST(SettingsParse, ReadsTheRecordHoweverItIsLaidOut) {
  // Fields may end at a comma or a line end, and text may be quoted or bare, with trailing blanks
  // cut from bare text. &H and &O numbers are read as hexadecimal and octal, so &O7 is 7. The row
  // with NUL bytes gives its length, 16, because a plain literal would stop at the first NUL.
  const ReadCase cases[] = {
      {kWorkedFile, 3, "C:\\Data\\out\\", 5, 5},
      {kFreshFile, 1, "", 5, 10},
      {" 3 \r\n\"C:\\Data\\out\\\"\r\n 5 \r\n 5 \r\n", 3, "C:\\Data\\out\\", 5, 5},
      {"2,\"a,b:c\",7,9", 2, "a,b:c", 7, 9},
      {"2,plain dir  ,7,9,anything after", 2, "plain dir", 7, 9},
      {std::string("\0 2\0,\"d\",\0 7 ,9,", 16), 2, "d", 7, 9},
      {"1 , \"q\" , .5 , -2", 1, "q", 0.5F, -2},
      {"&H3,\"\",&O7,1e1", 3, "", 7, 10},
      {"4,\"\"x 5, 6", 4, "", 5, 6},  // a byte after the closing quote goes with the text field
      {"0,\"\x83\x5C\x95\x5C\\\", 5 , 5 ,", 0, "\x83\x5C\x95\x5C\\", 5, 5},
  };
  for (const ReadCase& c : cases) {
    const Settings s = parsed(c.bytes);
    EXPECT_EQ(s.rule, c.rule) << c.bytes;
    EXPECT_EQ(s.report_dir_cp932, c.dir) << c.bytes;
    EXPECT_EQ(s.pos_from, c.from) << c.bytes;
    EXPECT_EQ(s.pos_to, c.to) << c.bytes;
  }
}

TEST(SettingsParse, DamagedFilesFailWithTheirCode) {
  struct Case {
    std::string bytes;
    int code;
  };
  // End of data and a bad field are told apart: after the third field, \x1A means that the record
  // ended early, but three blanks are a field without a number. 1e39 is above the largest float,
  // about 3.4e38, yet fits binary64 and is a bad field; 400 nines exceed binary64 as well and give
  // a different code.
  const Case cases[] = {
      {"", kSettingsEndOfData},
      {"\x1A", kSettingsEndOfData},
      {" 3 ,\"C:\\x\\\"", kSettingsEndOfData},
      {" 3 ,\"C:\\x\\\",", kSettingsEndOfData},
      {" 3 ,\"C:\\x\\\", 5 ,\x1A", kSettingsEndOfData},
      {" 3 ,\"C:\\x\\\", 5 ,   ", kSettingsBadField},
      {"x,\"\",5,5", kSettingsBadField},
      {",\"\",5,5", kSettingsBadField},
      {"\"3\",\"\",5,5", kSettingsBadField},
      {"3,\"\",,5", kSettingsBadField},
      {"3,\"\",5,1e39", kSettingsBadField},
      {"3,\"\",5," + std::string(400, '9'), 58},
      {"3x,\"\",5,5", kSettingsBadField},
      {"2,C:\\x,7,9",
       kSettingsBadField},  // unquoted text stops at ":", so "\x" is read as a number
  };
  for (const Case& c : cases) {
    Settings s;
    EXPECT_EQ(failure(parse_settings(c.bytes, s)), std::make_pair(Phase::read, c.code)) << c.bytes;
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  // The file need not exist yet: OpeningFailures asks for the path before anything is there.
  std::filesystem::path ini_in(const std::string& folder) {
    std::filesystem::path p;
    EXPECT_TRUE(fs_.full_path(folder + "/qvn.ini", p).ok());
    return p;
  }
  SettingsStatus read(const std::filesystem::path& ini) {
    Settings s;
    return read_settings(fs_, ini, s);
  }
  Settings read_back(const std::filesystem::path& ini) {
    Settings s;
    EXPECT_TRUE(read_settings(fs_, ini, s).ok()) << ini;
    return s;
  }
  void write(const std::filesystem::path& ini, const SettingsRecord& record) {
    EXPECT_TRUE(write_settings(fs_, ini, record).ok()) << ini;
  }
  PosixFileSystem fs_;
};

// A quote inside the folder would end the quoted field early and shift the numbers after it. The
// folder is therefore dropped whole, and 7 and 9 still land in their own fields.
TEST(SettingsRecord, AFolderTheRecordCannotHoldIsNotKept) {
  std::string bytes;
  for (const std::string& piece : settings_pieces({2, "/a\"b/", 7, 9})) bytes += piece;
  const Settings s = parsed(bytes);
  EXPECT_EQ(s.report_dir_cp932, "");
  EXPECT_EQ(s.pos_from, 7);
  EXPECT_EQ(s.pos_to, 9);
}

// The three records go to the same file, and the second is shorter than the first, so bytes left
// over from an earlier record would show up here.
TEST_F(SettingsFile, WritesTheWorkedRecordsByteForByte) {
  const TempFolder folder;
  write(ini_in(folder.str()), {3, "C:\\Data\\out\\", 5, 5});
  EXPECT_EQ(read_bytes(folder.path() / "qvn.ini"), kWorkedFile);
  write(ini_in(folder.str()), {1, "", 5, 10});
  EXPECT_EQ(read_bytes(folder.path() / "qvn.ini"), kFreshFile);
  write(ini_in(folder.str()), {2, "", 0, 12});
  EXPECT_EQ(read_bytes(folder.path() / "qvn.ini"), std::string(" 2 ,\"\", 0 , 12 ,\x1A"));
}

TEST_F(SettingsFile, ReadsBackWhatItWrote) {
  const TempFolder folder;
  const std::string dir = "/\x8F\x6F\x97\xCD/\x83\x5C\x95\x5C/";
  // 0.5 and -2 are exact in binary, so the floats can be compared with EXPECT_EQ after the trip
  // through text.
  write(ini_in(folder.str()), {2, dir, 0.5, -2});
  const Settings s = read_back(ini_in(folder.str()));
  EXPECT_EQ(s.rule, 2);
  EXPECT_EQ(s.report_dir_cp932, dir);
  EXPECT_EQ(s.pos_from, 0.5F);
  EXPECT_EQ(s.pos_to, -2);
}

TEST_F(SettingsFile, OpeningFailures) {
  const TempFolder folder;
  EXPECT_EQ(failure(read(ini_in(folder.str()))),
            std::make_pair(Phase::open, code(FsCode::not_found)));
  EXPECT_EQ(test::listing(folder.path()), "");  // nothing is created at start-up
  std::filesystem::create_directory(folder.path() / "qvn.ini");
  EXPECT_EQ(failure(read(ini_in(folder.str()))),
            std::make_pair(Phase::open, code(FsCode::access_denied)));
}

// Opening a fifo for reading normally blocks until a writer comes, and /dev/zero has no end, so
// both must be turned away in the open phase, before any read.
TEST_F(SettingsFile, SettingsThatAreNoFileAreRefusedWithoutWaiting) {
  const test::Watchdog watchdog(30);
  const TempFolder fifo;
  ASSERT_EQ(::mkfifo((fifo.str() + "/qvn.ini").c_str(), 0600), 0);
  const TempFolder endless;
  std::filesystem::create_symlink("/dev/zero", endless.path() / "qvn.ini");
  for (const TempFolder* folder : {&fifo, &endless}) {
    EXPECT_EQ(failure(read(ini_in(folder->str()))),
              std::make_pair(Phase::open, code(FsCode::access_denied)))
        << folder->str();
  }
}

TEST_F(SettingsFile, AnOverlongFileIsReadOnlyAsFarAsARecordCanReach) {
  const TempFolder folder;
  const std::string dir(65534, 'd');
  // The record is complete before the filler: the comma after 9 closes the last number, so the
  // 8,388,608 bytes of x cannot spoil it.
  folder.touch("qvn.ini", " 2 ,\"" + dir + "\", 7 , 9 ," + std::string(8 << 20, 'x'));
  const Settings s = read_back(ini_in(folder.str()));
  EXPECT_EQ(s.report_dir_cp932, dir);
  EXPECT_EQ(s.pos_to, 9);
}

TEST_F(SettingsFile, UnreadableFileIsAccessDenied) {
  const TempFolder folder;
  folder.touch("qvn.ini", kWorkedFile);
  // The other user must be able to enter the folder, so that the mode of the file alone causes the
  // refusal.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::filesystem::permissions(folder.path() / "qvn.ini", std::filesystem::perms::none);
  const std::filesystem::path ini = ini_in(folder.str());
  // Root is not held back by permission bits, so the read is made as another user, and its result
  // comes back as status 0 or 1. On -1 the same check is made in this process.
  const int status = test::run_as_nobody([&] {
    return failure(read(ini)) == std::make_pair(Phase::open, code(FsCode::access_denied)) ? 0 : 1;
  });
  if (status == -1) {
    EXPECT_EQ(failure(read(ini)), std::make_pair(Phase::open, code(FsCode::access_denied)));
  } else {
    EXPECT_EQ(status, 0);
  }
}

TEST_F(SettingsFile, ReadOnlyFileIsRefusedAndKept) {
  const TempFolder folder;
  folder.touch("qvn.ini", kFreshFile);
  std::filesystem::permissions(folder.path() / "qvn.ini", std::filesystem::perms::owner_read);
  // Replacing a file by rename needs write access to the folder alone, so this pins down that the
  // target's own mode decides.
  EXPECT_EQ(failure(write_settings(fs_, ini_in(folder.str()), {3, "", 5, 5})),
            std::make_pair(Phase::create, code(FsCode::access_denied)));
  EXPECT_EQ(read_bytes(folder.path() / "qvn.ini"), kFreshFile);
}

TEST_F(SettingsFile, DiskFullKeepsTheEarlierFile) {
  const test::SmallDisk disk("size=4k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::filesystem::path ini = ini_in(disk.str());
  write(ini, {1, "", 5, 10});
  // A folder text larger than the disk cannot be written.
  EXPECT_EQ(failure(write_settings(fs_, ini, {3, std::string(8192, 'd'), 5, 5})),
            std::make_pair(Phase::write, code(FsCode::disk_full)));
  EXPECT_EQ(read_bytes(std::filesystem::path(disk.str()) / "qvn.ini"), kFreshFile);
  // The listing shows that the failed write left no partial file beside the earlier one.
  EXPECT_EQ(test::listing(disk.str()), "qvn.ini\n");
}

}  // namespace
}  // namespace qvn
