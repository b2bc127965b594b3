// The Windows folder watch on a real folder: what it tells of entries coming and going, renames
// included, and that a wait with nothing to tell ends at its time.
#include "platform/win32/win32_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_text.h"
#include "tests/support/wait_deadline.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class Win32Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(MAX_PATH, temp.data()));
    folder_ = fs::path(temp) / (L"qvn-watch-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()));
    ASSERT_TRUE(fs::create_directory(folder_));
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

std::string told(const std::vector<FolderChange>& changes) {
  std::string text;
  for (const FolderChange& c : changes) {
    text += c.kind == FolderChange::Kind::appeared ? "+" : "-";
    text += utf8_from_wide(c.name.wstring()) + (c.is_folder ? "/ " : " ");
  }
  return text;
}

TEST_F(Win32Watch, TellsEntriesComingAndGoingRenamesIncluded) {
  FsStatus error;
  const auto watch = make_win32_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  ASSERT_TRUE(watch->watch(folder_).ok());
  std::vector<FolderChange> changes;
  EXPECT_EQ(watch->wait(milliseconds(0), changes, error), WatchWait::timed_out);
  // One step at a time, each told before the next, as the system may join a burst.
  const auto step = [&](const std::function<void()>& act, std::size_t told_by) {
    act();
    const auto deadline = std::chrono::steady_clock::now() + test::wait_deadline();
    while (changes.size() < told_by && std::chrono::steady_clock::now() < deadline) {
      ASSERT_NE(watch->wait(milliseconds(1000), changes, error), WatchWait::failed) << error.reason;
    }
  };
  step([&] { std::ofstream(folder_ / L".a.part").put('x'); }, 1);
  step([&] { fs::rename(folder_ / L".a.part", folder_ / L"写真1"); }, 3);
  step([&] { fs::create_directory(folder_ / L"sub"); }, 4);
  step([&] { fs::remove(folder_ / L"写真1"); }, 5);
  EXPECT_EQ(told(changes), "+.a.part -.a.part +写真1 +sub/ -写真1 ");
  for (const FolderChange& c : changes) EXPECT_EQ(c.folder, folder_);
}

// Waits for `changes` to hold `count` changes, for half a minute at most.
void wait_for(FolderWatch& watch, std::vector<FolderChange>& changes, std::size_t count) {
  FsStatus error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (changes.size() < count && std::chrono::steady_clock::now() < deadline) {
    ASSERT_NE(watch.wait(milliseconds(1000), changes, error), WatchWait::failed) << error.reason;
  }
}

TEST_F(Win32Watch, AFileCountsOnceItsWriterLetsGoOfIt) {
  FsStatus error;
  const auto watch = make_win32_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  ASSERT_TRUE(watch->watch(folder_).ok());
  const HANDLE held =
      CreateFileW((folder_ / L"held").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  ASSERT_TRUE(WriteFile(held, "half", 4, &wrote, nullptr));
  std::ofstream(folder_ / L"after").put('x');
  std::vector<FolderChange> changes;
  wait_for(*watch, changes, 1);
  // Told after the file held was made: that one is not there while it is written.
  EXPECT_EQ(told(changes), "+after ");
  ASSERT_TRUE(WriteFile(held, " and the rest", 13, &wrote, nullptr));
  CloseHandle(held);
  wait_for(*watch, changes, 2);
  EXPECT_EQ(told(changes), "+after +held ");
}

// Renamed away, as a render manager moves an old render aside. Wine keeps a folder that is
// deleted while watched until the watch lets go of it, telling nothing.
TEST_F(Win32Watch, TellsTheFolderItselfGoing) {
  FsStatus error;
  const auto watch = make_win32_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  const fs::path inner = folder_ / L"out";
  ASSERT_TRUE(fs::create_directory(inner));
  ASSERT_TRUE(watch->watch(inner).ok());
  fs::rename(inner, folder_ / L"out.old");
  std::vector<FolderChange> changes;
  wait_for(*watch, changes, 1);
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(changes[0].kind, FolderChange::Kind::gone);
  EXPECT_EQ(changes[0].folder, inner);
}

}  // namespace
}  // namespace qvn
