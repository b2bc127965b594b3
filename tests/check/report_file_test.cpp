/*
 * Checks the bytes that write_report produces and what stays on disk when it fails. A report is
 * the folder's text, one line per number and a closing 0x1A byte, and a failed write must leave an
 * earlier report as it was. The returned phase tells how far the write got. Real folders, small
 * mounted disks and a file system that fails one chosen piece bring about the different failures.
 */
#include "check/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/check/number_ranges.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

using test::range;
using test::read_bytes;
using test::SmallDisk;
using test::TempFolder;

class ReportFile : public ::testing::Test {
 protected:
  // Resolving has to succeed even when the parent folder does not exist, so that the
  // vanished-folder test sees its failure come from the write.
  std::filesystem::path path_in(const TempFolder& folder, const std::string& name) {
    std::filesystem::path p;
    EXPECT_TRUE(fs_.full_path(folder.str() + "/" + name, p).ok());
    return p;
  }
  // The folder argument is just the text of the first line; /scan need not exist.
  ReportWrite write(const std::filesystem::path& target, const std::vector<NumberRange>& gaps,
                    std::string_view folder = "/scan") {
    return write_report(fs_, target, folder, gaps, pacer_);
  }

  // The bytes written for `gaps` of the folder.
  std::string written(const std::vector<NumberRange>& gaps, std::string_view folder) {
    // The temporary folder lives until the bytes have been read into the returned string.
    const TempFolder out;
    EXPECT_TRUE(write(path_in(out, "LIST.TXT"), gaps, folder).ok());
    return read_bytes(out.path() / "LIST.TXT");
  }

  PosixFileSystem fs_;
  Pacer pacer_;
};

TEST_F(ReportFile, WorkedFiles) {
  EXPECT_EQ(written({range(2, 1), range(4, 1), range(6, 2)}, "C:\\Data\\scan"),
            std::string("C:\\Data\\scan\r\n 2 \r\n 4 \r\n 6 \r\n 7 \r\n\x1A"));
  // The explicit length counts the bytes: 4 for the folder, 2 for its line end, 3 for the number
  // with its blanks, 2 for the line end and 1 for the closing byte.
  EXPECT_EQ(written({range(3, 1)}, "C:\\a"), std::string("C:\\a\r\n 3 \r\n\x1A", 12));
  // A minus sign takes the place of the leading blank, while zero keeps the blank. The range of
  // two from -1 crosses zero.
  EXPECT_EQ(written({range(-1, 2), range(1234567, 2)}, "/s"),
            std::string("/s\r\n-1 \r\n 0 \r\n 1234567 \r\n 1234568 \r\n\x1A"));
  EXPECT_EQ(written({range(1.5, 1)}, "/s"), std::string("/s\r\n 1.5 \r\n\x1A"));
}

TEST_F(ReportFile, WritesAndReplacesTheWholeFile) {
  const TempFolder folder;
  // The old content is far longer than the new report, so a file overwritten in place without
  // being cut would show leftover bytes.
  folder.touch("LIST.TXT", std::string(100000, 'x'));
  ASSERT_TRUE(write(path_in(folder, "LIST.TXT"), {range(2, 1)}).ok());
  EXPECT_EQ(read_bytes(folder.path() / "LIST.TXT"), std::string("/scan\r\n 2 \r\n\x1A"));
  EXPECT_EQ(test::listing(folder.path()), "LIST.TXT\n");
}

TEST_F(ReportFile, LargeReportsArriveWhole) {
  const TempFolder folder;
  const std::vector<NumberRange> gaps = {range(1, 1000000)};
  ASSERT_TRUE(write(path_in(folder, "result"), gaps).ok());
  std::string want = "/scan\r\n";
  // A single range expands to a million lines, nearly 10 MB in all.
  for (int n = 1; n <= 1000000; ++n) want += " " + std::to_string(n) + " \r\n";
  EXPECT_EQ(read_bytes(folder.path() / "result"), want + "\x1A");
}

TEST_F(ReportFile, ReadOnlyTargetIsRefusedAndKept) {
  const TempFolder folder;
  folder.touch("LIST.TXT", "old");
  // The folder stays writable, and on POSIX that is enough to rename another file over this one.
  // The refusal therefore has to come from the target's own permissions.
  std::filesystem::permissions(folder.path() / "LIST.TXT", std::filesystem::perms::owner_read);
  const ReportWrite w = write(path_in(folder, "LIST.TXT"), {range(2, 1)});
  EXPECT_EQ(w.phase, ReportWrite::Phase::opening);
  EXPECT_EQ(w.status.code, FsCode::access_denied);
  EXPECT_EQ(read_bytes(folder.path() / "LIST.TXT"), "old");
}

TEST_F(ReportFile, VanishedFolderIsNotFound) {
  const TempFolder folder;
  const ReportWrite w = write(path_in(folder, "gone/LIST.TXT"), {range(2, 1)});
  EXPECT_EQ(w.phase, ReportWrite::Phase::opening);
  EXPECT_EQ(w.status.code, FsCode::not_found);
}

TEST_F(ReportFile, ReadOnlyFolderIsRefused) {
  const SmallDisk disk("size=64k");
  // The skip returns from the test, so the lines below can count on a mounted disk.
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  ASSERT_TRUE(disk.remount_read_only());
  std::filesystem::path target;
  ASSERT_TRUE(fs_.full_path(disk.str() + "/LIST.TXT", target).ok());
  const ReportWrite w = write(target, {range(2, 1)});
  EXPECT_EQ(w.phase, ReportWrite::Phase::opening);
  // A read-only mount gives the same code as a read-only file.
  EXPECT_EQ(w.status.code, FsCode::access_denied);
}

TEST_F(ReportFile, DiskFullLeavesTheOldFileAndNothingElse) {
  const SmallDisk disk("size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string old_file = disk.str() + "/LIST.TXT";
  {
    std::FILE* f = std::fopen(old_file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("earlier report", f);
    std::fclose(f);
  }
  std::filesystem::path target;
  ASSERT_TRUE(fs_.full_path(old_file, target).ok());
  // The 200,000 lines come to about 1.9 MB, so the 64k disk fills up among the numbers, after the
  // folder line.
  const ReportWrite w = write(target, {range(1, 200000)});
  EXPECT_EQ(w.phase, ReportWrite::Phase::number_line);
  EXPECT_EQ(w.status.code, FsCode::disk_full);
  EXPECT_EQ(read_bytes(old_file), "earlier report");
  // A partly written file must be gone too, or it would go on taking up the full disk.
  EXPECT_EQ(test::listing(disk.str()), "LIST.TXT\n");
}

TEST_F(ReportFile, AFailedEndOfFileByteKeepsTheOldFile) {
  const TempFolder folder;
  const std::string old_file = folder.touch("LIST.TXT", "earlier report");
  // Fails the closing byte alone. That counts as committing rather than as a number line, and the
  // old file must not have been replaced by then.
  test::FailingPiece fs("\x1A", FsStatus{FsCode::disk_full, "No space left on device"});
  const ReportWrite w =
      write_report(fs, path_in(folder, "LIST.TXT"), "/scan", {range(2, 1)}, pacer_);
  EXPECT_EQ(w.phase, ReportWrite::Phase::committing);
  EXPECT_EQ(w.status.code, FsCode::disk_full);
  EXPECT_EQ(read_bytes(old_file), "earlier report");
  EXPECT_EQ(test::listing(folder.path()), "LIST.TXT\n");
}

TEST_F(ReportFile, DiskFullOnTheFolderLine) {
  const SmallDisk disk("size=4k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  std::filesystem::path target;
  ASSERT_TRUE(fs_.full_path(disk.str() + "/LIST.TXT", target).ok());
  // The folder text is twice the size of the disk, so the error has to show on the folder line and
  // not be put off until the number.
  const ReportWrite w = write(target, {range(2, 1)}, std::string(8192, 'f'));
  EXPECT_EQ(w.phase, ReportWrite::Phase::folder_line);
  EXPECT_EQ(w.status.code, FsCode::disk_full);
  EXPECT_EQ(test::listing(disk.str()), "");
}

}  // namespace
}  // namespace qvn
