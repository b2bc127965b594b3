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

}  // namespace
}  // namespace qvn
