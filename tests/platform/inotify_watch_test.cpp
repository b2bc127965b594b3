// The Linux folder watch on a real folder: what it tells of entries coming and going, and how a
// signal that asks the program to end wakes it.
#include "platform/posix/inotify_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/wait_deadline.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Writes each change as a sign, the name, a slash for a folder and a space, so a whole sequence
// compares as one string. A file appearing and a folder going give "+a -sub/ ".
std::string told(const std::vector<FolderChange>& changes) {
  std::string text;
  for (const FolderChange& c : changes) {
    text += c.kind == FolderChange::Kind::appeared ? "+"
            : c.kind == FolderChange::Kind::went   ? "-"
                                                   : "!";
    text += c.name.string() + (c.is_folder ? "/ " : " ");
  }
  return text;
}

TEST(InotifyWatch, TellsEntriesComingAndGoingRenamesIncluded) {
  const test::TempFolder dir;
  FsStatus error;
  const auto watch = make_inotify_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  ASSERT_TRUE(watch->watch(dir.path()).ok());
  dir.touch(".a.part");
  fs::rename(dir.path() / ".a.part", dir.path() / "a");
  fs::create_directory(dir.path() / "sub");
  // Only the outer folder is watched, so a move into "sub" is told as "-a", and the removal there
  // is not told at all.
  fs::rename(dir.path() / "a", dir.path() / "sub" / "a");
  fs::remove(dir.path() / "sub" / "a");
  std::vector<FolderChange> changes;
  const auto deadline = std::chrono::steady_clock::now() + test::wait_deadline();
  // One wait may bring only some of the changes, and a wait that times out is no failure. The loop
  // therefore goes on until all five are there or the deadline has passed.
  while (changes.size() < 5 && std::chrono::steady_clock::now() < deadline) {
    ASSERT_NE(watch->wait(milliseconds(1000), changes, error), WatchWait::failed) << error.reason;
  }
  EXPECT_EQ(told(changes), "+.a.part -.a.part +a +sub/ -a ");
  for (const FolderChange& c : changes) EXPECT_EQ(c.folder, dir.path());
}

TEST(InotifyWatch, TellsAFileOnceClosedAndTheFolderItselfGoing) {
  const test::TempFolder dir;
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  FsStatus error;
  const auto watch = make_inotify_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  ASSERT_TRUE(watch->watch(out).ok());
  std::ofstream held(out / "held");
  held << "half";
  held.flush();
  // A link is complete once made; the file held is not, until it is closed.
  fs::create_symlink("held", out / "link");
  held << " and the rest";
  held.close();
  std::vector<FolderChange> changes;
  const auto wait_for = [&](std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (changes.size() < count && std::chrono::steady_clock::now() < deadline) {
      ASSERT_NE(watch->wait(milliseconds(1000), changes, error), WatchWait::failed) << error.reason;
    }
  };
  // The link comes first although the file was created before it, since the file is told only when
  // closed. Both are collected before the folder is renamed.
  wait_for(2);
  fs::rename(out, dir.path() / "out.old");
  wait_for(3);
  // The change for the watched folder itself has an empty name and is marked as a folder, hence
  // "!/ ".
  EXPECT_EQ(told(changes), "+link +held !/ ");
  // Stops the test before changes[2] is read from a list that is too short.
  ASSERT_EQ(changes.size(), 3U);
  EXPECT_EQ(changes[2].kind, FolderChange::Kind::gone);
  EXPECT_EQ(changes[2].folder, out);
}

TEST(InotifyWatch, EndsItsWaitOnATimeOrASignal) {
  FsStatus error;
  const auto watch = make_inotify_watch(error);
  ASSERT_TRUE(watch) << error.reason;
  std::vector<FolderChange> changes;
  // A limit of zero returns at once when nothing has happened.
  EXPECT_EQ(watch->wait(milliseconds(0), changes, error), WatchWait::timed_out);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Held for the watch, so the signal waits for it rather than ending the test.
    ASSERT_EQ(std::raise(signal), 0);
    // Without a time limit only the signal can end this wait, as no folder is watched.
    EXPECT_EQ(watch->wait(std::nullopt, changes, error), WatchWait::interrupted) << signal;
  }
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace qvn
