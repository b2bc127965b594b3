// The Windows file system layer on real files: names in code page 932 whatever the locale, long
// paths, whole-file writes, and the settings and report files byte for byte.
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "check/report_file.h"
#include "platform/win32/win32_text.h"
#include "tests/check/number_ranges.h"
#include "tests/support/cp932_differences.h"
#include "ui/fatal_error.h"

namespace qvn {
namespace {

// Gives each test an empty folder of its own under the temporary folder. made_ lists what the test
// created, in order, and TearDown goes through it backwards, so a folder's contents go before the
// folder. Whatever a test makes without touch it must add to made_ itself, or the folder cannot be
// removed.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetTempPathW returns the length without the closing null, so resize cuts the buffer to the
    // path, which already ends in a backslash: the name below follows with no separator.
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    // The process id keeps runs at the same time apart. Should the name exist all the same,
    // CreateDirectoryW fails and the test body does not run.
    folder_ = temp + L"qvn-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    // Only files and folders that the test made are here.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      // DeleteFileW refuses a read-only file, and WholeFileWritesAndReadOnlyTargets leaves one, so
      // the attributes are reset first.
      SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      // DeleteFileW fails on a folder and on a link to a folder; RemoveDirectoryW takes both, and
      // of a link removes only the link.
      if (!DeleteFileW(it->c_str())) RemoveDirectoryW(it->c_str());
    }
    RemoveDirectoryW(folder_.c_str());
  }
  // Creates the file or empties an existing one, writes bytes and records the path for TearDown.
  // name is relative to the test's folder and may lead through subfolders, which must exist
  // already.
  std::wstring touch(const std::wstring& name, std::string_view bytes = {}) {
    const std::wstring path = long_path(folder_ + L"\\" + name);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << utf8_from_wide(name);
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    made_.push_back(path);
    return path;
  }
  // Reads through the layer under test, at most 1 GiB. A failed read is recorded as a failure, and
  // the test goes on with whatever out holds.
  std::string bytes_of(const std::wstring& path) {
    std::string out;
    EXPECT_TRUE(fs_.read_file(path, std::size_t{1} << 30, out).ok());
    return out;
  }
  std::filesystem::path path_of(const std::wstring& name) {
    std::filesystem::path p;
    EXPECT_TRUE(fs_.full_path(folder_ + L"\\" + name, p).ok());
    return p;
  }
  // An entry's name as the rules that count bytes read it.
  std::string cp932_of(NativeName native) {
    // The native name goes through UTF-8 to code page 932, where a character without a code
    // becomes "?". starts is here only because the call takes it.
    std::string utf8;
    std::string cp932;
    std::vector<std::size_t> starts;
    fs_.name_cp932(fs_.name_utf8(native, utf8), cp932, starts);
    return cp932;
  }
  // Sorted, since the order of a listing depends on the file system. "." and ".." are included, so
  // a folder with one file gives three names.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    EXPECT_TRUE(fs_.list_entries(path_of(L""),
                                 [&](const FolderEntry& e) { out.push_back(cp932_of(e.native)); })
                    .ok());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Each entry as "NAME[/] NATIVE", the slash for a folder to go into, sorted.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    EXPECT_TRUE(fs_.list_entries(path_of(L""),
                                 [&](const FolderEntry& e) {
                                   out.push_back(cp932_of(e.native) + (e.is_folder ? "/" : "") +
                                                 " " + utf8_from_wide(std::wstring(e.native)));
                                 })
                    .ok());
    std::sort(out.begin(), out.end());
    return out;
  }

  Win32FileSystem fs_;
  std::wstring folder_;
  std::vector<std::wstring> made_;
};

TEST_F(Win32Files, ListsEveryEntryWhoseNameReadsInCp932) {
  touch(
      L"\u30BD\u8868"
      L"1.txt");  // ソ表: both second bytes are 0x5C
  touch(
      L"a\U0001F600"
      L"2.txt");  // no code page 932 character for it
  const std::wstring hidden = touch(L"h3.txt");
  SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  const std::wstring sub = folder_ + L"\\box04.old";
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  made_.push_back(sub);
  // std::string compares bytes as unsigned, so the name that begins with 0x83 sorts after the
  // ASCII ones. Its two 5C bytes must not be taken for separators, and the hidden system file must
  // be listed too.
  EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "a?2.txt", "box04.old", "h3.txt",
                                               std::string("\x83\x5C\x95\x5C") + "1.txt"}));
}

TEST(Win32Text, ConvertsBothWaysWhereShiftJisDiffers) {
  std::string listed;
  std::vector<std::size_t> starts;
  for (const test::Cp932Difference& c : test::kCp932Differences) {
    const std::wstring wide = wide_from_utf8(c.utf8);
    EXPECT_EQ(cp932_from_wide(wide), c.cp932) << c.utf8;
    // This route skips the wide string and must agree with the one above. listed is used again for
    // each pair, so the call has to replace its contents, not add to them.
    cp932_from_utf8(c.utf8, listed, starts);
    EXPECT_EQ(listed, c.cp932) << c.utf8;
    EXPECT_EQ(utf8_from_wide(wide_from_cp932(c.cp932)), c.utf8) << c.utf8;
  }
}

TEST_F(Win32Files, FoldersBeyondMaxPathAreListed) {
  std::wstring deep;
  for (int i = 0; i < 6; ++i) {
    // Each round makes one more level, since CreateDirectoryW creates only the last part of a
    // path. Six levels of a separator and 60 letters come to 366 characters, beyond the 260 of
    // MAX_PATH.
    deep += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    const std::wstring path = long_path(folder_ + deep);
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    made_.push_back(path);
  }
  touch(deep.substr(1) + L"\\f7.txt");
  std::filesystem::path p;
  ASSERT_TRUE(fs_.full_path(folder_ + deep, p).ok());
  ASSERT_GT(p.native().size(), 300U);
  std::vector<std::string> seen;
  ASSERT_TRUE(
      fs_.list_entries(p, [&](const FolderEntry& e) { seen.push_back(cp932_of(e.native)); }).ok());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "f7.txt"), seen.end());
  // As a command line gives it: relative to the current directory, with either separator.
  std::wstring relative = L"." + deep;
  // Of the first 20 characters only the one at index 1 is a separator. It stays a backslash and
  // the five further on become slashes, so the path mixes both.
  std::replace(relative.begin() + 20, relative.end(), L'\\', L'/');
  std::wstring before(MAX_PATH, L'\0');
  before.resize(GetCurrentDirectoryW(MAX_PATH, before.data()));
  ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
  seen.clear();
  const FsStatus listed =
      fs_.list_entries(relative, [&](const FolderEntry& e) { seen.push_back(cp932_of(e.native)); });
  // The current directory belongs to the whole process, and Windows does not remove a folder that
  // is one. It is put back before the checks on listed and before TearDown.
  SetCurrentDirectoryW(before.c_str());
  EXPECT_TRUE(listed.ok()) << listed.reason;
  EXPECT_NE(std::find(seen.begin(), seen.end(), "f7.txt"), seen.end());
  EXPECT_EQ(fs_.list_entries(path_of(L"gone"), [](const FolderEntry&) {}).code, FsCode::not_found);
}

// A walk through a tree goes into folders only: a link to a folder is an entry like a file.
TEST_F(Win32Files, EntriesSayWhichAreFolders) {
  const std::wstring sub = long_path(folder_ + L"\\\u5199\u771F");  // 写真
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  made_.push_back(sub);
  touch(L"a1.txt");
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"../ ..", "./ .", "a1.txt a1.txt",
                                      "\x8E\xCA\x90\x5E/ " + utf8_from_wide(L"\u5199\u771F")}));
}

TEST_F(Win32Files, ALinkToAFolderIsNoFolderToGoInto) {
  const std::wstring sub = folder_ + L"\\sub";
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  made_.push_back(sub);
  const std::wstring link = folder_ + L"\\link";
  // Wine answers yes but makes none, so the link is looked for.
  if (CreateSymbolicLinkW(
          link.c_str(), sub.c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0 ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link to a folder can be made here (Wine makes none)";
  }
  made_.push_back(link);
  // The link comes without a slash: a walk that followed it could leave the tree or go round in
  // circles.
  EXPECT_EQ(entries(), (std::vector<std::string>{"../ ..", "./ .", "link link", "sub/ sub"}));
}

TEST_F(Win32Files, WholeFileWritesAndReadOnlyTargets) {
  const std::wstring target = touch(L"LIST.TXT", "before");
  {
    // The writer goes out of scope without a commit, so what it wrote must be dropped and the old
    // contents stay.
    std::unique_ptr<FileWriter> w;
    ASSERT_TRUE(fs_.open_writer(path_of(L"LIST.TXT"), w).ok());
    ASSERT_TRUE(w->write("half").ok());
  }
  EXPECT_EQ(bytes_of(target), "before");
  EXPECT_EQ(names().size(), 3U) << "no temporary file is left behind";
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  std::unique_ptr<FileWriter> w;
  EXPECT_EQ(fs_.open_writer(path_of(L"LIST.TXT"), w).code, FsCode::access_denied);
  EXPECT_EQ(bytes_of(target), "before");
}

// A process killed while it writes leaves the old file whole and no temporary beside it.
TEST_F(Win32Files, AKillDuringAWriteLeavesNothingBeside) {
  const wchar_t* tool = _wgetenv(L"QVN_WRITE_AND_WAIT");
  if (tool == nullptr) GTEST_SKIP() << "QVN_WRITE_AND_WAIT does not name qvn-write-and-wait.exe";
  const std::wstring target = touch(L"LIST.TXT", "the old report");
  const std::wstring event_name = L"qvn-written-" + std::to_wstring(GetCurrentProcessId());
  // Manual reset and not yet set. The tool gets the event's name as its second argument, and the
  // test waits for it to be set as the sign that the tool has written.
  HANDLE written = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
  ASSERT_NE(written, nullptr);
  // CreateProcessW may change the command line in place, so it needs a writable string. The quotes
  // keep a path with spaces in one argument.
  std::wstring command = L"\"" + std::wstring(tool) + L"\" \"" + target + L"\" " + event_name;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION writer{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &writer));
  // The process handle is there so that a tool that ends early wakes the wait at once instead of
  // after 30 seconds. The event stands first: WAIT_OBJECT_0 means that it was set, even if both
  // were.
  const HANDLE either[] = {written, writer.hProcess};
  const DWORD woke = WaitForMultipleObjects(2, either, FALSE, 30000);
  // Stops the tool with no chance to clean up, which is the case under test. It also runs after a
  // timeout, so no process is left over when the check on woke fails.
  TerminateProcess(writer.hProcess, 9);
  // TerminateProcess can return before the process is gone. Its handles must be closed before the
  // folder is listed, or a temporary file on its way out could still show.
  WaitForSingleObject(writer.hProcess, 30000);
  CloseHandle(writer.hThread);
  CloseHandle(writer.hProcess);
  CloseHandle(written);
  ASSERT_EQ(woke, WAIT_OBJECT_0) << "the writer never wrote";
  EXPECT_EQ(names(), (std::vector<std::string>{".", "..", "LIST.TXT"}));
  EXPECT_EQ(bytes_of(target), "the old report");
}

// Folders that made_folders_test.sh makes from Linux and names in the environment.
class Win32MadeFolders : public Win32Files {
 protected:
  // Null where the variable is not set, which the tests take as a reason to skip. These folders
  // are not in made_, so TearDown leaves them as they are.
  static const wchar_t* made(const wchar_t* variable) { return _wgetenv(variable); }
  // The folder's names in code page 932, sorted.
  std::vector<std::string> sorted_names(const std::wstring& folder) {
    std::vector<std::string> seen;
    EXPECT_TRUE(
        fs_.list_entries(folder, [&](const FolderEntry& e) { seen.push_back(cp932_of(e.native)); })
            .ok());
    std::sort(seen.begin(), seen.end());
    return seen;
  }
};

// Where the folder takes no new name, the file itself is written where it stands; a writer
// dropped before its commit still leaves it as it was.
TEST_F(Win32MadeFolders, AFileInAFolderThatTakesNoNewNameIsWrittenInPlace) {
  const wchar_t* locked = made(L"QVN_LOCKED_FOLDER");
  if (locked == nullptr) {
    GTEST_SKIP() << "needs a folder that takes no new name, which made_folders_test.sh makes "
                    "where it can";
  }
  const std::wstring folder = locked;
  const std::wstring probe = folder + L"\\probe.txt";
  // Tries out the condition instead of relying on the variable: where a new file can be made after
  // all, there is nothing to test and the probe is deleted again.
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    DeleteFileW(probe.c_str());
    GTEST_SKIP() << "the folder takes new names here";
  }
  const std::filesystem::path target = folder + L"\\qvn.ini";
  const std::string before = bytes_of(target.native());
  {
    std::unique_ptr<FileWriter> dropped;
    ASSERT_TRUE(fs_.open_writer(target, dropped).ok());
    ASSERT_TRUE(dropped->write("half").ok());
  }
  EXPECT_EQ(bytes_of(target.native()), before);
  std::unique_ptr<FileWriter> w;
  const FsStatus opened = fs_.open_writer(target, w);
  ASSERT_TRUE(opened.ok()) << opened.reason;
  ASSERT_TRUE(w->write(" 2 ,\"\", 5 , 5 ,").ok());
  ASSERT_TRUE(w->write("\x1A").ok());
  ASSERT_TRUE(w->commit().ok());
  // The comparison covers the whole file, so the tail of a longer old text, not cut off by a write
  // in place, would show.
  EXPECT_EQ(bytes_of(target.native()), " 2 ,\"\", 5 , 5 ,\x1A");
  EXPECT_EQ(sorted_names(folder), (std::vector<std::string>{".", "..", "qvn.ini"}));
}

// A file that cannot be replaced (immutable, made from Linux) fails the save, where opening it
// for writing fails, and stays as it was with nothing beside it: neither the writer's temporary
// nor one that ReplaceFileW made.
TEST_F(Win32MadeFolders, AFileThatCannotBeReplacedLeavesNothingBeside) {
  const wchar_t* fixed = made(L"QVN_FIXED_FOLDER");
  if (fixed == nullptr) {
    GTEST_SKIP() << "needs an immutable file in a folder that takes new names, which "
                    "made_folders_test.sh makes where it can";
  }
  const std::wstring folder = fixed;
  const std::filesystem::path target = folder + L"\\LIST.TXT";
  const std::string before = bytes_of(target.native());
  std::unique_ptr<FileWriter> w;
  EXPECT_FALSE(fs_.open_writer(target, w).ok());
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(bytes_of(target.native()), before);
  EXPECT_EQ(sorted_names(folder), (std::vector<std::string>{".", "..", "LIST.TXT"}));
}

// Wine reads a whole folder in a listing's first call, which takes seconds for a large one: the
// window system is served meanwhile, before the first name comes, and every name still comes.
TEST_F(Win32MadeFolders, AListingServesTheWindowSystemWhileTheFolderIsRead) {
  const wchar_t* big = made(L"QVN_BIG_FOLDER");
  if (big == nullptr) GTEST_SKIP() << "needs the folder of 100,000 entries of made_folders_test.sh";
  Win32FileSystem fs;
  int served = 0;
  fs.set_idle([&served] { ++served; });
  // Stays -1 if no name ever comes, so the check at the end fails then too.
  int served_before_first = -1;
  std::size_t names = 0;
  ASSERT_TRUE(fs.list_entries(big, [&](const FolderEntry&) {
                  if (names++ == 0) served_before_first = served;
                }).ok());
  EXPECT_EQ(names, std::size_t{100000} + 2);
  EXPECT_GE(served_before_first, 2) << "the window system waited for the folder's first read";
}

TEST_F(Win32Files, ADeviceIsWrittenAsItStands) {
  for (const std::filesystem::path& device : {path_of(L"NUL"), std::filesystem::path(L"NUL")}) {
    std::unique_ptr<FileWriter> w;
    ASSERT_TRUE(fs_.open_writer(device, w).ok()) << device.string();
    EXPECT_TRUE(w->write("report").ok());
    EXPECT_TRUE(w->commit().ok());
  }
  EXPECT_EQ(names(), (std::vector<std::string>{".", ".."}));
}

TEST_F(Win32Files, AReplacedFileKeepsItsAttributes) {
  const std::wstring target = touch(L"qvn.ini", "old");
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
  std::unique_ptr<FileWriter> w;
  ASSERT_TRUE(fs_.open_writer(target, w).ok());
  ASSERT_TRUE(w->write("new").ok());
  ASSERT_TRUE(w->commit().ok());
  EXPECT_EQ(bytes_of(target), "new");
  EXPECT_NE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_EQ(names().size(), 3U);
}

TEST_F(Win32Files, OnlyARegularFileIsReadAndNeverWaitedOn) {
  const std::wstring pipe = L"\\\\.\\pipe\\qvn-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE server =
      CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::string bytes;
  // A device, a pipe and a folder must each be refused at once. The pipe's server never writes, so
  // a read that got as far as waiting for its data would hang the test.
  for (const std::wstring& path : {std::wstring(L"\\\\.\\NUL"), pipe, folder_}) {
    EXPECT_EQ(fs_.read_file(path, 4096, bytes).code, FsCode::access_denied) << utf8_from_wide(path);
  }
  CloseHandle(server);
  const std::wstring big = touch(L"big.ini", std::string(10000, 'b'));
  // A longer file is cut at the limit and the status is still ok. A caller that accepts up to 4096
  // bytes can ask for 4097 and take a full result as too long.
  ASSERT_TRUE(fs_.read_file(big, 4097, bytes).ok());
  EXPECT_EQ(bytes.size(), 4097U);
}

TEST_F(Win32Files, SettingsAndReportInCodePage932) {
  // Listed before they are made, so that they are removed even if an ASSERT stops the test
  // halfway; trying to delete one that was never made does no harm.
  made_.push_back(folder_ + L"\\qvn.ini");
  made_.push_back(folder_ + L"\\\u30BD\u8868.txt");
  const std::string dir = "C:\\\x8F\x6F\x97\xCD\\\x83\x5C\x95\x5C\\";  // C:\出力\ソ表\ .
  ASSERT_TRUE(write_settings(fs_, path_of(L"qvn.ini"), {3, dir, 5, 5}).ok());
  EXPECT_EQ(bytes_of(folder_ + L"\\qvn.ini"), " 3 ,\"" + dir + "\", 5 , 5 ,\x1A");
  Settings read;
  ASSERT_TRUE(read_settings(fs_, path_of(L"qvn.ini"), read).ok());
  EXPECT_EQ(read.report_dir_cp932, dir);
  Pacer pacer;
  const std::filesystem::path report = path_of(L"\u30BD\u8868.txt");
  ASSERT_TRUE(write_report(fs_, report, "C:\\Data\\scan",
                           {test::range(2, 1), test::range(4, 1), test::range(6, 2)}, pacer)
                  .ok());
  EXPECT_EQ(bytes_of(folder_ + L"\\\u30BD\u8868.txt"),
            std::string("C:\\Data\\scan\r\n 2 \r\n 4 \r\n 6 \r\n 7 \r\n\x1A"));
  const std::string cp932 = fs_.cp932_text(report);
  // The last nine bytes are the separator, two characters of two bytes each and ".txt": 1 + 4 + 4.
  EXPECT_EQ(cp932.substr(cp932.size() - 9), "\\\x83\x5C\x95\x5C.txt");
}

// A folder may bear a device's name; the files in it are files, not the device, and are
// replaced as any other.
TEST_F(Win32Files, SettingsAndReportReplacedInFoldersNamedAsDevices) {
  for (const wchar_t* name : {L"nul", L"con", L"aux", L"com1", L"lpt1", L"nul.txt"}) {
    // Made only through the \\?\ form, which takes the name as it stands.
    const std::wstring made = verbatim_path(folder_) + L"\\" + name;
    ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr)) << utf8_from_wide(name);
    made_.push_back(made);
    touch(std::wstring(name) + L"\\qvn.ini", " 3 ,\"\", 5 , 5 ,\x1A");
    touch(std::wstring(name) + L"\\LIST.TXT", "old");
    // As the current directory gives the folder: a plain path.
    const std::wstring folder = folder_ + L"\\" + name;
    const std::filesystem::path settings = fs_.entry_of(folder, "qvn.ini");
    // Each field differs from the file made above, so reading back the old settings could not pass
    // for the new ones.
    const SettingsStatus written = write_settings(fs_, settings, {1, "C:\\out\\", 7, 9});
    ASSERT_TRUE(written.ok()) << utf8_from_wide(name) << ": phase "
                              << static_cast<int>(written.phase) << ", " << written.reason;
    Settings read;
    const SettingsStatus got = read_settings(fs_, settings, read);
    ASSERT_TRUE(got.ok()) << utf8_from_wide(name) << ": " << got.reason;
    EXPECT_EQ(read.rule, 1) << utf8_from_wide(name);
    EXPECT_EQ(read.report_dir_cp932, "C:\\out\\") << utf8_from_wide(name);
    Pacer pacer;
    const ReportWrite saved =
        write_report(fs_, fs_.entry_of(folder, "LIST.TXT"), "C:\\a", {test::range(3, 1)}, pacer);
    ASSERT_TRUE(saved.ok()) << utf8_from_wide(name) << ": " << saved.status.reason;
    EXPECT_EQ(bytes_of(made + L"\\LIST.TXT"), std::string("C:\\a\r\n 3 \r\n\x1A"))
        << utf8_from_wide(name);
  }
}

}  // namespace
}  // namespace qvn
