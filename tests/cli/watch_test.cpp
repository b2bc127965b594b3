// The watch's parts on their own: the numbers it keeps, the changes it finds, and the command
// driven by a scripted watch, so that what the kernel does rarely (drop changes) is tried too.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/present_numbers.h"
#include "cli/watch_changes.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/string_system.h"
#include "tests/support/temp_folder.h"

namespace qvn::cli {
namespace {

namespace fs = std::filesystem;

PresentNumbers numbers_of(const std::vector<std::int64_t>& numbers) {
  PresentNumbers p;
  for (const std::int64_t n : numbers) p.add(n);
  return p;
}

TEST(PresentNumbers, FindsItsNeighboursAcrossBlocksAndBelowZero) {
  const PresentNumbers p = numbers_of({-513, -1, 0, 511, 512, 5000, 1'000'000'000});
  EXPECT_EQ(p.smallest(), -513);
  EXPECT_EQ(p.largest(), 1'000'000'000);
  struct Case {
    std::int64_t n;
    std::optional<std::int64_t> below;
    std::optional<std::int64_t> above;
  };
  const Case cases[] = {
      {-513, std::nullopt, -1},
      {-1, -513, 0},
      {0, -1, 511},
      {511, 0, 512},
      {512, 511, 5000},
      {600, 512, 5000},
      {5000, 512, 1'000'000'000},
      {1'000'000'000, 5000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.below(c.n), c.below) << c.n;
    EXPECT_EQ(p.above(c.n), c.above) << c.n;
  }
}

TEST(PresentNumbers, ANumberCarriedTwiceStaysUntilBothGo) {
  PresentNumbers p = numbers_of({7, 7, 8});
  EXPECT_TRUE(p.shared(7));
  p.remove(7);
  EXPECT_TRUE(p.contains(7));
  EXPECT_FALSE(p.shared(7));
  p.remove(7);
  EXPECT_FALSE(p.contains(7));
  p.set_carriers(8, 0);
  EXPECT_TRUE(p.empty());
  p.set_carriers(9, 3);
  EXPECT_TRUE(p.shared(9));
  p.set_carriers(9, 1);
  EXPECT_FALSE(p.shared(9));
  EXPECT_TRUE(p.contains(9));
}

std::string changes_text(const std::function<void(const ChangeVisit&)>& compare) {
  std::string text;
  compare([&](const WatchChange& c) {
    static const char* const kNames[] = {"filled", "missing", "dropped"};
    text += std::string(kNames[static_cast<int>(c.kind)]) + " " + std::to_string(c.first) +
            (c.first == c.last ? "" : "-" + std::to_string(c.last)) + "; ";
  });
  return text;
}

TEST(WatchChanges, OneEntryComingOrGoingChangesOnlyWhatItCan) {
  const FrameList every_second{{1, 9, 2}};
  struct Case {
    const char* what;
    std::vector<std::int64_t> now;
    std::int64_t n;
    bool was;
    WatchedFrames frames;
    std::string changes;
  };
  const Case cases[] = {
      {"a gap filled", {1, 2, 3, 5}, 2, false, {}, "filled 2; "},
      {"the next frame", {1, 2, 3}, 3, false, {}, ""},
      {"a gap behind the highest", {1, 2, 7}, 7, false, {}, "missing 3-6; "},
      {"a gap before the lowest", {-2, 5}, -2, false, {}, "missing -1-4; "},
      {"a frame gone", {1, 3}, 2, true, {}, "missing 2; "},
      {"the highest gone, its gap dropped", {1, 2}, 6, true, {}, "dropped 3-5; "},
      {"the only one gone", {}, 4, true, {}, ""},
      {"the first into a range", {5}, 5, false, {1, 8, nullptr}, "missing 1-4; missing 6-8; "},
      {"filled in a range", {1, 5}, 5, false, {1, 8, nullptr}, "filled 5; "},
      {"outside the range", {1, 12}, 12, false, {1, 8, nullptr}, ""},
      {"beyond --first alone", {3}, 3, false, {8, std::nullopt, nullptr}, "missing 8; "},
      {"a listed frame", {1, 3}, 3, false, {1, 9, &every_second}, "filled 3; "},
      {"an unlisted one", {1, 4}, 4, false, {1, 9, &every_second}, ""},
      {"the first of a list",
       {1},
       1,
       false,
       {1, 9, &every_second},
       "missing 3; missing 5; missing 7; missing 9; "},
  };
  for (const Case& c : cases) {
    const PresentNumbers p = numbers_of(c.now);
    EXPECT_EQ(changes_text([&](const ChangeVisit& v) { compare_one(p, c.n, c.was, c.frames, v); }),
              c.changes)
        << c.what;
  }
}

TEST(WatchChanges, AFolderListedAgainIsComparedWhole) {
  const PresentNumbers before = numbers_of({1, 2, 4, 5, 9});
  const PresentNumbers after = numbers_of({2, 3, 4, 6});
  EXPECT_EQ(changes_text([&](const ChangeVisit& v) { compare_numbers(before, after, {}, v); }),
            "filled 3; missing 5; filled 6; dropped 7-8; ");
}

// Hands over one batch of changes a call, after doing to the folder what the batch tells; then
// says the user interrupted.
class ScriptedWatch final : public FolderWatch {
 public:
  struct Step {
    std::function<void()> act;
    std::vector<FolderChange> changes;
  };
  explicit ScriptedWatch(std::deque<Step> steps) : steps_(std::move(steps)) {}
  FsStatus watch(const fs::path& folder) override {
    watched.push_back(folder);
    return {};
  }
  void forget(const fs::path& /*folder*/) override {}
  WatchWait wait(std::optional<std::chrono::milliseconds> /*timeout*/,
                 std::vector<FolderChange>& changes, FsStatus& /*error*/) override {
    if (steps_.empty()) return WatchWait::interrupted;
    steps_.front().act();
    changes = steps_.front().changes;
    steps_.pop_front();
    return WatchWait::changes;
  }
  std::vector<fs::path> watched;

 private:
  std::deque<Step> steps_;
};

class ScriptedSystem final : public StringSystem {
 public:
  explicit ScriptedSystem(std::deque<ScriptedWatch::Step> steps) : steps_(std::move(steps)) {}
  FileSystem& file_system() override { return fs_; }
  std::unique_ptr<FolderWatch> folder_watch(FsStatus& /*error*/) override {
    return std::make_unique<ScriptedWatch>(std::move(steps_));
  }

 private:
  PosixFileSystem fs_;
  std::deque<ScriptedWatch::Step> steps_;
};

FolderChange change(FolderChange::Kind kind, const fs::path& folder, const char* name) {
  return {kind, folder, name, false};
}

TEST(WatchCommand, ChangesTheSystemDroppedAreFoundByListingAgain) {
  const test::TempFolder dir;
  for (const char* name : {"f1", "f2", "f4", "f5", "f9"}) dir.touch(name);
  const fs::path& d = dir.path();
  ScriptedSystem system({{[&] {
                            dir.touch("f3");
                            dir.touch("f6");
                            fs::remove(d / "f1");
                            fs::remove(d / "f5");
                            fs::remove(d / "f9");
                          },
                          {{FolderChange::Kind::lost_track, {}, {}, false}}}});
  EXPECT_EQ(run_qvn_check({"--watch", d.string()}, system), 1);
  EXPECT_EQ(system.out.text,
            "filled 3 (3 missing)\nmissing 5 (4 missing)\nfilled 6 (3 missing)\n"
            "dropped 7-8 (1 missing)\n5\n");
  EXPECT_EQ(system.err.text, "qvn-check: watching 1 folder, 4 missing\n");
}

TEST(WatchCommand, ASequenceWhoseEntriesWentUnseenIsDroppedOnListingAgain) {
  const test::TempFolder dir;
  for (const char* name : {"beauty.1.exr", "beauty.3.exr", "depth.1.exr", "depth.3.exr"}) {
    dir.touch(name);
  }
  const fs::path& d = dir.path();
  ScriptedSystem system({{[&] {
                            dir.touch("beauty.2.exr");
                            fs::remove(d / "depth.1.exr");
                            fs::remove(d / "depth.3.exr");
                          },
                          {{FolderChange::Kind::lost_track, {}, {}, false}}}});
  EXPECT_EQ(run_qvn_check({"--watch", "--sequences", "--json", d.string()}, system), 0);
  const std::string path = "\"path\":\"" + d.string() + "\"";
  EXPECT_EQ(system.out.text.substr(0, system.out.text.find("{\"schema\"")),
            "{\"change\":\"filled\"," + path +
                ",\"pattern\":\"beauty.%d.exr\",\"first\":2,\"last\":2,\"missing_count\":0}\n"
                "{\"change\":\"dropped\"," +
                path +
                ",\"pattern\":\"depth.%d.exr\",\"first\":2,\"last\":2,\"missing_count\":0}\n");
}

TEST(WatchCommand, ANumberTwoEntriesCarryGoesWithTheLastOfThem) {
  const test::TempFolder dir;
  for (const char* name : {"6.jpg", "7.jpg", "007.jpg", "8.jpg"}) dir.touch(name);
  const fs::path& d = dir.path();
  using K = FolderChange::Kind;
  ScriptedSystem system({
      {[&] { fs::remove(d / "007.jpg"); }, {change(K::went, d, "007.jpg")}},
      {[&] { fs::remove(d / "7.jpg"); }, {change(K::went, d, "7.jpg")}},
  });
  EXPECT_EQ(run_qvn_check({"--watch", "-q", d.string()}, system), 1);
  EXPECT_EQ(system.out.text, "");
  ScriptedSystem told({
      {[&] { dir.touch("7.jpg"); }, {change(K::appeared, d, "7.jpg")}},
      {[&] { dir.touch("007.jpg"); }, {change(K::appeared, d, "007.jpg")}},
      {[&] { fs::remove(d / "007.jpg"); }, {change(K::went, d, "007.jpg")}},
      {[&] { fs::remove(d / "7.jpg"); }, {change(K::went, d, "7.jpg")}},
  });
  EXPECT_EQ(run_qvn_check({"--watch", d.string()}, told), 1);
  EXPECT_EQ(told.out.text, "filled 7 (0 missing)\nmissing 7 (1 missing)\n7\n");
  // A frame rendered again is renamed over the old one: told as coming once more.
  dir.touch("7.jpg");
  ScriptedSystem again({
      {[] {}, {change(K::appeared, d, "7.jpg")}},
      {[&] { fs::remove(d / "7.jpg"); }, {change(K::went, d, "7.jpg")}},
  });
  EXPECT_EQ(run_qvn_check({"--watch", d.string()}, again), 1);
  EXPECT_EQ(again.out.text, "missing 7 (1 missing)\n7\n");
}

TEST(WatchCommand, PreRollFramesBelowZeroAreFollowed) {
  const test::TempFolder dir;
  for (const char* name : {"shot.-005.exr", "shot.-002.exr", "shot.0001.exr"}) dir.touch(name);
  const fs::path& d = dir.path();
  using K = FolderChange::Kind;
  ScriptedSystem system({
      {[&] { dir.touch("shot.-003.exr"); }, {change(K::appeared, d, "shot.-003.exr")}},
      {[&] { fs::remove(d / "shot.-002.exr"); }, {change(K::went, d, "shot.-002.exr")}},
  });
  EXPECT_EQ(run_qvn_check({"--watch", "--sequences", d.string()}, system), 1);
  EXPECT_EQ(system.out.text,
            "shot.%04d.exr: filled -3 (3 missing)\nshot.%04d.exr: missing -2 (4 missing)\n"
            "shot.%04d.exr: -5 to 1, 3 entries, 4 missing\n  -4\n  -2\n  -1\n  0\n");
}

TEST(WatchCommand, AFolderThatComesIntoATreeIsWatchedAndListed) {
  const test::TempFolder dir;
  dir.touch("a1");
  const fs::path& d = dir.path();
  using K = FolderChange::Kind;
  ScriptedSystem system({{[&] {
                            fs::create_directory(d / "sub");
                            for (const char* name : {"b1", "b2", "b5"})
                              dir.touch("sub/" + std::string(name));
                          },
                          {{K::appeared, d, "sub", true}}}});
  EXPECT_EQ(run_qvn_check({"--watch", "-r", "--rule", "frame", d.string()}, system), 1);
  const std::string sub = (d / "sub").string();
  EXPECT_EQ(system.out.text, sub + ": missing 3-4 (2 missing)\n" + sub + ":\n3\n4\n");
  // Made while the tree was first walked: listed then, and told as coming all the same.
  ScriptedSystem again({{[] {}, {{K::appeared, d, "sub", true}}}});
  EXPECT_EQ(run_qvn_check({"--watch", "-r", "--rule", "frame", d.string()}, again), 1);
  EXPECT_EQ(again.out.text, sub + ":\n3\n4\n");
}

TEST(WatchCommand, TakesOnlyWhatItCanFollow) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--idle", "5", "."}, "--idle goes with --watch"},
      {{"--watch", "--names", "-"}, "--watch follows folders, not a listing"},
      {{"--watch", "--output", "x", "."}, "--watch writes to standard output"},
      {{"--watch", "--idle", "0", "."},
       "'--idle' takes a number of seconds above 0, up to 86400, not '0'"},
  };
  for (const Case& c : cases) {
    ScriptedSystem system({});
    EXPECT_EQ(run_qvn_check(c.args, system), 2) << c.error;
    EXPECT_EQ(system.err.text, "qvn-check: " + c.error + "\nTry 'qvn-check --help'.\n");
  }
}

}  // namespace
}  // namespace qvn::cli
