// The two listings of the Windows file system, names alone and names with types, held against
// each other and against FindFirstFileExW, the system's own listing, on the same folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"

namespace qvn {
namespace {

using Entries = std::vector<std::wstring>;

// A folder to go into: what a walk through a tree takes from the typed listing.
bool goes_into(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Each entry as FindFirstFileExW gives it, "NAME" or "NAME/" for a folder to go into, sorted.
Entries found_by_the_system(const std::wstring& folder) {
  Entries out;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileExW(long_path(folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  EXPECT_NE(find, INVALID_HANDLE_VALUE) << "the system cannot list the folder";
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    out.push_back(std::wstring(data.cFileName) + (goes_into(data.dwFileAttributes) ? L"/" : L""));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(out.begin(), out.end());
  return out;
}

Entries without_types(Entries entries) {
  for (std::wstring& e : entries) {
    if (e.ends_with(L'/')) e.pop_back();
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The four ways the file system lists a folder: names alone or with types, on the calling
// thread or on a reading thread while the window system is served.
struct Way {
  const char* what;
  bool names_only;
  bool serving;
};
constexpr Way kWays[] = {
    {"names", true, false},
    {"names, serving", true, true},
    {"types", false, false},
    {"types, serving", false, true},
};

FsStatus list(const Way& way, const std::filesystem::path& folder,
              const std::function<void(const FolderEntry& entry)>& visit) {
  Win32FileSystem fs;
  if (way.serving) fs.set_idle([] {});
  return way.names_only ? fs.list_names(folder, visit) : fs.list_entries(folder, visit);
}

// Each entry as "NAME", or "NAME/" for a folder where the listing gives types, sorted.
Entries listed(const Way& way, const std::filesystem::path& folder) {
  Entries out;
  const FsStatus s = list(way, folder, [&](const FolderEntry& e) {
    out.push_back(std::wstring(e.native) + (e.is_folder ? L"/" : L""));
  });
  EXPECT_TRUE(s.ok()) << way.what << ": " << s.reason;
  std::sort(out.begin(), out.end());
  return out;
}

// Every way gives each entry the system gives exactly once; names alone carry no type.
void expect_the_systems_entries(const std::wstring& folder) {
  const Entries want = found_by_the_system(folder);
  for (const Way& way : kWays) {
    EXPECT_EQ(listed(way, folder), way.names_only ? without_types(want) : want) << way.what;
  }
}

class Win32Listings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    root_ = temp + L"qvn-listings-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(it->c_str())) RemoveDirectoryW(it->c_str());
    }
    RemoveDirectoryW(root_.c_str());
  }
  // A folder under the test's own, `name` relative to it.
  std::wstring folder(const std::wstring& name) {
    const std::wstring path = long_path(root_ + L"\\" + name);
    EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
    made_.push_back(path);
    return path;
  }
  // An empty file, false where the system takes no such name.
  bool touch(const std::wstring& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    const std::wstring path = long_path(root_ + L"\\" + name);
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    made_.push_back(path);
    return true;
  }

  std::wstring root_;
  std::vector<std::wstring> made_;
};

TEST_F(Win32Listings, AnEmptyFolderGivesItsDotsAlone) {
  const std::wstring empty = folder(L"empty");
  expect_the_systems_entries(empty);
  EXPECT_EQ(listed(kWays[0], empty), (Entries{L".", L".."}));
}

TEST_F(Win32Listings, FilesAndFoldersAsTheSystemListsThem) {
  const std::wstring mixed = folder(L"mixed");
  folder(L"mixed\\sub1");
  folder(L"mixed\\\u5199\u771F2");  // 写真
  ASSERT_TRUE(touch(L"mixed\\sub1\\inner3.txt"));
  ASSERT_TRUE(touch(L"mixed\\a4.txt"));
  ASSERT_TRUE(touch(L"mixed\\h5.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(touch(L"mixed\\r6.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(touch(L"mixed\\a\U0001F6007.txt"));  // no code page 932 character for it
  ASSERT_TRUE(touch(L"mixed\\" + std::wstring(200, L'n') + L"8.txt"));
  // A name with an unpaired surrogate, where the system takes one.
  const bool lone = touch(std::wstring(L"mixed\\x") + wchar_t{0xD800} + L"9.txt");
  expect_the_systems_entries(mixed);
  const Entries typed = listed(kWays[2], mixed);
  EXPECT_EQ(typed.size(), 9U + (lone ? 1 : 0));
  EXPECT_NE(std::find(typed.begin(), typed.end(), L"sub1/"), typed.end());
  EXPECT_NE(std::find(typed.begin(), typed.end(), L"a4.txt"), typed.end());
}

// More names than one call's buffer holds: every batch is read, none twice.
TEST_F(Win32Listings, ABigFolderIsReadInSeveralBatches) {
  const std::wstring big = folder(L"big");
  const std::wstring padding(100, L'p');
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(touch(L"big\\" + padding + std::to_wstring(i) + L".exr"));
  }
  expect_the_systems_entries(big);
  EXPECT_EQ(listed(kWays[0], big).size(), 1502U);
}

TEST_F(Win32Listings, FoldersBeyondMaxPath) {
  std::wstring deep;
  for (int i = 0; i < 6; ++i) {
    deep += (i == 0 ? L"" : L"\\") + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    folder(deep);
  }
  folder(deep + L"\\sub");
  ASSERT_TRUE(touch(deep + L"\\f7.txt"));
  const std::wstring path = root_ + L"\\" + deep;
  ASSERT_GT(path.size(), std::size_t{MAX_PATH});
  expect_the_systems_entries(path);
  EXPECT_EQ(listed(kWays[2], path), (Entries{L"../", L"./", L"f7.txt", L"sub/"}));
  // Given with a final separator, as a user may type it.
  EXPECT_EQ(listed(kWays[0], path + L"\\"), (Entries{L".", L"..", L"f7.txt", L"sub"}));
}

TEST_F(Win32Listings, ALinkToAFolderIsNoFolderToGoInto) {
  const std::wstring linked = folder(L"linked");
  const std::wstring sub = folder(L"linked\\sub");
  const std::wstring link = linked + L"\\link";
  if (CreateSymbolicLinkW(
          link.c_str(), sub.c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0 ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link to a folder can be made here (Wine makes none; "
                    "Win32MadeListings lists links made from Linux)";
  }
  made_.push_back(link);
  expect_the_systems_entries(linked);
  EXPECT_EQ(listed(kWays[2], linked), (Entries{L"../", L"./", L"link", L"sub/"}));
}

// A folder that is not there, or a file named as one, fails alike whichever the listing.
TEST_F(Win32Listings, FailuresAreTheSameForEitherListing) {
  ASSERT_TRUE(touch(L"file.txt"));
  const std::wstring deep_gone = root_ + L"\\" + std::wstring(250, L'g') + L"\\gone";
  for (const std::wstring& path : {root_ + L"\\gone", root_ + L"\\file.txt", deep_gone}) {
    for (const Way& way : kWays) {
      int visits = 0;
      EXPECT_EQ(list(way, path, [&](const FolderEntry&) { ++visits; }).code, FsCode::not_found)
          << way.what << ": " << path.size() << " characters";
      EXPECT_EQ(visits, 0) << way.what;
    }
  }
}

// Folders that made_folders_test.sh makes from Linux: symbolic links (to a folder, to a file, to
// nothing, to themselves) and a folder of 100,000 entries.
class Win32MadeListings : public ::testing::Test {};

TEST_F(Win32MadeListings, LinksMadeFromLinux) {
  const wchar_t* links = _wgetenv(L"QVN_LINK_FOLDER");
  if (links == nullptr) GTEST_SKIP() << "needs the folder of links of made_folders_test.sh";
  // Wine leaves out a link it cannot follow (to nothing, to itself) in every listing, as its
  // FindFirstFileExW does; the rest is held against the system's own listing.
  expect_the_systems_entries(links);
  const Entries typed = listed(kWays[2], links);
  for (const wchar_t* name : {L"file1", L"sub2/", L"to_file"}) {
    EXPECT_NE(std::find(typed.begin(), typed.end(), name), typed.end()) << name;
  }
}

TEST_F(Win32MadeListings, AHundredThousandNames) {
  const wchar_t* big = _wgetenv(L"QVN_BIG_FOLDER");
  if (big == nullptr) GTEST_SKIP() << "needs the folder of 100,000 entries of made_folders_test.sh";
  expect_the_systems_entries(big);
}

}  // namespace
}  // namespace qvn
