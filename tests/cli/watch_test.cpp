// The watch's parts on their own: the numbers it keeps, the changes it finds, and the command
// driven by a scripted watch, so that what the kernel does rarely (drop changes) is tried too.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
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

// A number given twice is added twice, which the tests use to stand for two entries with the same
// number.
PresentNumbers numbers_of(const std::vector<std::int64_t>& numbers) {
  PresentNumbers p;
  for (const std::int64_t n : numbers) p.add(n);
  return p;
}

// Each held number is asked for its nearest held neighbours, and so is 600, which is not held: it
// lies between 512 and 5000. The pairs -1 and 0, and 511 and 512, check steps of one, while 5000
// to 1'000'000'000 checks a long empty stretch.
TEST(PresentNumbers, FindsItsNeighboursAcrossBlocksAndBelowZero) {
  const PresentNumbers p = numbers_of({-513, -1, 0, 511, 512, 5000, 1'000'000'000});
  EXPECT_EQ(p.smallest(), -513);
  EXPECT_EQ(p.largest(), 1'000'000'000);
  struct Case {
    std::int64_t n;
    std::optional<std::int64_t> below;
    std::optional<std::int64_t> above;
  };
  // The smallest number has nothing below it and the largest nothing above, which is told by
  // nullopt and not by a special number, since negative numbers are valid here.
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

// The set counts how many entries carry each number. 7 starts with two carriers, is no longer
// shared after one removal and is gone after the second. Setting 0 carriers for 8 removes the last
// number left, and setting 3 for 9 adds a number that was absent.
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

// Runs a comparison and joins the changes it reports, in the order they are reported, into one
// string such as "filled 3; missing 5; ". An empty string means that no change was reported.
std::string changes_text(const std::function<void(const ChangeVisit&)>& compare) {
  std::string text;
  compare([&](const WatchChange& c) {
    // Indexed by the value of the change's kind, so the order of these names must follow that of
    // the enumerators.
    static const char* const kNames[] = {"filled", "missing", "dropped"};
    text += std::string(kNames[static_cast<int>(c.kind)]) + " " + std::to_string(c.first) +
            (c.first == c.last ? "" : "-" + std::to_string(c.last)) + "; ";
  });
  return text;
}

// compare_one is handed the numbers as they stand after one entry came or went, and must work out
// from the neighbours of that number alone what became missing, filled or dropped.
TEST(WatchChanges, OneEntryComingOrGoingChangesOnlyWhatItCan) {
  // Stands for the frames 1, 3, 5, 7 and 9.
  const FrameList every_second{{1, 9, 2}};
  struct Case {
    const char* what;
    // The numbers after the change: n is among them where it came and absent where it went.
    std::vector<std::int64_t> now;
    std::int64_t n;
    // Whether n was held before the change, hence true for an entry that went.
    bool was;
    // First frame, last frame and list of frames expected; left empty, the span runs from the
    // lowest to the highest number held.
    WatchedFrames frames;
    std::string changes;
  };
  // Without expected frames the ends move: 7 joining 1 and 2 opens the gap 3-6, and 6 leaving 1
  // and 2 drops 3-5, which now lie past the highest. The first number in a range of 1 to 8 makes
  // the rest of it missing, so 5 gives 1-4 and 6-8. With only a first frame of 8, a lone 3 makes 8
  // missing but not 4-7. With a list, 4 changes nothing, and the missing frames are told one by
  // one since they are not consecutive.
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

// Before, 3 and 6-8 are missing; after, only 5 is. So 3 and 6 are filled, 5 is newly missing, and
// 7-8 are dropped because the highest number falls from 9 to 6. The loss of 1 and 9 is not told,
// as the span now runs from 2 to 6.
TEST(WatchChanges, AFolderListedAgainIsComparedWhole) {
  const PresentNumbers before = numbers_of({1, 2, 4, 5, 9});
  const PresentNumbers after = numbers_of({2, 3, 4, 6});
  EXPECT_EQ(changes_text([&](const ChangeVisit& v) { compare_numbers(before, after, {}, v); }),
            "filled 3; missing 5; filled 6; dropped 7-8; ");
}

// What the scripted watch was asked and saw: the folders watched and forgotten, how many steps
// were left when the watch ended, and what standard output had been handed to its sink (the
// flushed text) each time the watch waited.
struct WatchRecord {
  std::vector<fs::path> watched;
  std::vector<fs::path> forgotten;
  std::size_t steps_left = 0;
  std::vector<std::string> flushed_at_wait;
};

// Hands over one batch of changes a call, after doing to the folder what the batch tells; then
// says the user interrupted.
class ScriptedWatch final : public FolderWatch {
 public:
  // What happens on disk and what the watch tells about it are given apart, so a test can let them
  // differ, as when changes are lost.
  struct Step {
    std::function<void()> act;
    std::vector<FolderChange> changes;
  };
  // The sink and the record are held by reference and belong to the system, so a test can still
  // read them once the command is done with the watch.
  ScriptedWatch(std::deque<Step> steps, const StringSink& out, WatchRecord& record)
      : steps_(std::move(steps)), out_(out), record_(record) {
    // Set here as well as after each step, so that the count is right even if the command never
    // waits.
    record_.steps_left = steps_.size();
  }
  FsStatus watch(const fs::path& folder) override {
    record_.watched.push_back(folder);
    return {};
  }
  void forget(const fs::path& folder) override { record_.forgotten.push_back(folder); }
  // The timeout is ignored, so no wait here ends by time. Once the steps run out the answer is an
  // interruption, which lets a command that has not ended by itself finish, with steps_left at 0.
  WatchWait wait(std::optional<std::chrono::milliseconds> /*timeout*/,
                 std::vector<FolderChange>& changes, FsStatus& /*error*/) override {
    // Taken before the step is acted out, and on the last, interrupted wait too, so there is one
    // record more than steps when all of them are used.
    record_.flushed_at_wait.push_back(out_.text);
    if (steps_.empty()) return WatchWait::interrupted;
    // The disk must be changed before the command hears of it, since the command may list the
    // folder in response. The changes are copied out before pop_front destroys the step that holds
    // them.
    steps_.front().act();
    changes = steps_.front().changes;
    steps_.pop_front();
    record_.steps_left = steps_.size();
    return WatchWait::changes;
  }

 private:
  std::deque<Step> steps_;
  const StringSink& out_;
  WatchRecord& record_;
};

// Files are read through the real POSIX file system; only the notices of change are scripted.
class ScriptedSystem final : public StringSystem {
 public:
  explicit ScriptedSystem(std::deque<ScriptedWatch::Step> steps) : steps_(std::move(steps)) {}
  FileSystem& file_system() override { return fs_; }
  // The steps are moved into the watch, so a system serves one run of the command; tests that run
  // it again make a new system.
  std::unique_ptr<FolderWatch> folder_watch(FsStatus& /*error*/) override {
    return std::make_unique<ScriptedWatch>(std::move(steps_), out, record);
  }
  WatchRecord record;

 private:
  PosixFileSystem fs_;
  std::deque<ScriptedWatch::Step> steps_;
};

// A change to a plain file: the final false says that the entry is not a folder. Changes to
// folders are written out in the tests with true.
FolderChange change(FolderChange::Kind kind, const fs::path& folder, const char* name) {
  return {kind, folder, name, false};
}

// The script changes five files but tells only that track was lost, naming no folder, so the
// command has to list again and compare.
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
  // At the start 3, 6, 7 and 8 are missing, which makes 4. Each line carries the count after its
  // own change: 3 with 3 filled, 4 with 5 missing, 3 with 6 filled, 1 with 7 and 8 dropped. The
  // final report then lists 5.
  EXPECT_EQ(system.out.text,
            "filled 3 (3 missing)\nmissing 5 (4 missing)\nfilled 6 (3 missing)\n"
            "dropped 7-8 (1 missing)\n5\n");
  EXPECT_EQ(system.err.text, "qvn-check: watching 1 folder, 4 missing\n");
}

// Both entries of depth go without a notice, so nothing in the new listing leads to that sequence.
// It must still be visited: its missing 2 is dropped, or it would stay in the count and the status
// would not be 0.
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
  // Cuts off the final document, which starts with its schema key, and leaves the lines for the
  // changes.
  EXPECT_EQ(system.out.text.substr(0, system.out.text.find("{\"schema\"")),
            "{\"change\":\"filled\"," + path +
                ",\"pattern\":\"beauty.%d.exr\",\"first\":2,\"last\":2,\"missing_count\":0}\n"
                "{\"change\":\"dropped\"," +
                path +
                ",\"pattern\":\"depth.%d.exr\",\"first\":2,\"last\":2,\"missing_count\":0}\n");
}

// With 7.jpg and 007.jpg both there, 7 becomes missing only when the second of them goes. The
// first run, with -q, shows this by its status alone.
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
  // The run before left 6 and 8, so this one starts with 7 missing. The first entry fills it, the
  // second coming and going changes nothing, and the last to go makes it missing again.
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
  // The file is already there when the first step tells of it, so the step does nothing on disk.
  // If the notice counted as a second carrier, the removal after it would leave one behind and 7
  // would not be told as missing.
  ScriptedSystem again({
      {[] {}, {change(K::appeared, d, "7.jpg")}},
      {[&] { fs::remove(d / "7.jpg"); }, {change(K::went, d, "7.jpg")}},
  });
  EXPECT_EQ(run_qvn_check({"--watch", d.string()}, again), 1);
  EXPECT_EQ(again.out.text, "missing 7 (1 missing)\n7\n");
}

// From -5 to 1 with -5, -2 and 1 there, -4, -3, -1 and 0 are missing. -3 coming leaves 3, and -2
// going makes 4 again. The minus sign counts towards the width of the padding, so -005 and 0001
// share the pattern with %04d.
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
  // Only the folder is told, not the files put in it beforehand, so 1, 2 and 5 can be known only
  // by listing sub when it appears.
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
  // sub was listed as the watch began, so its gap is already known. The notice must not tell it a
  // second time, and only the final report shows 3 and 4.
  EXPECT_EQ(run_qvn_check({"--watch", "-r", "--rule", "frame", d.string()}, again), 1);
  EXPECT_EQ(again.out.text, sub + ":\n3\n4\n");
}

// A step that makes ("+NAME") or deletes ("-NAME") a file of `folder` and tells it.
ScriptedWatch::Step step(const fs::path& folder, const std::string& op) {
  // The path without its sign, so "+f2" becomes f2 in the folder. The lambdas below copy it
  // because they run during the command's wait, long after this function has returned.
  const fs::path entry = folder / op.substr(1);
  if (op[0] == '-')
    return {[entry] { fs::remove(entry); },
            {change(FolderChange::Kind::went, folder, op.c_str() + 1)}};
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // change is handed over.
  return {[entry] { std::ofstream(entry).put('x'); },
          {change(FolderChange::Kind::appeared, folder, op.c_str() + 1)}};
}

// One operation makes one step, so the command waits again between any two of them.
std::deque<ScriptedWatch::Step> steps(const fs::path& folder, const std::vector<std::string>& ops) {
  std::deque<ScriptedWatch::Step> out;
  for (const std::string& op : ops) out.push_back(step(folder, op));
  return out;
}

// The change lines, without the report that follows them.
std::string change_lines(const std::string& out) {
  // Change lines end in " missing)" with the closing bracket, which the report's lines lack:
  // "filled 2 (0 missing)" is kept and "3 entries, 4 missing" is not. The text's last line must
  // end in a newline, as the next start is reckoned from it.
  std::string lines;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at + 1);
    if (line.find(" missing)\n") != std::string::npos) lines += line;
    at = end + 1;
  }
  return lines;
}

// Two steps make three waits, the last of them interrupted. The sink's text at each wait must hold
// the lines for all steps so far; a line still held in a buffer would be absent there, though
// present at the end of the run.
TEST(WatchCommand, EachLineReachesTheReaderBeforeTheWatchWaitsAgain) {
  const test::TempFolder dir;
  for (const char* name : {"f1", "f3"}) dir.touch(name);
  ScriptedSystem system(steps(dir.path(), {"+f2", "+f5"}));
  EXPECT_EQ(run_qvn_check({"--watch", dir.str()}, system), 1);
  const std::vector<std::string> flushed{"", "filled 2 (0 missing)\n",
                                         "filled 2 (0 missing)\nmissing 4 (1 missing)\n"};
  EXPECT_EQ(system.record.flushed_at_wait, flushed);
}

// With both ends of the frames given, the watch ends once every run it waits for holds them
// all: the folder given, a sequence a pattern names, and with --sequences or -r each run that
// holds an expected frame. A run waited for keeps its frames missing while it holds none.
TEST(WatchCommand, WaitsForTheRunsThatRenderTheFramesExpected) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the folder follows
    std::vector<std::string> there;
    std::vector<std::string> ops;  // the last is never taken, the watch having ended
    // The first line expected on standard error, without the command's name; left empty where it
    // is not checked.
    std::string start;
    std::string lines;
  };
  // With 1-3 expected the span is fixed, so frames that go are missing and never dropped, even
  // when none is left. In the third case the notes and the take files hold neither 1001 nor 1002
  // and are not waited for, but beauty still is after depth is complete. In the last, beauty
  // begins during the watch and is waited for from its first frame, even while that frame is gone
  // again.
  const Case cases[] = {
      {"every frame that goes is missing",
       {"--frames", "1-3"},
       {"f1", "f2"},
       {"-f2", "-f1", "+f1", "+f2", "+f3", "+f4"},
       "watching 1 folder, 1 missing",
       "missing 2 (2 missing)\nmissing 1 (3 missing)\nfilled 1 (2 missing)\nfilled 2 (1 missing)\n"
       "filled 3 (0 missing)\n"},
      {"none there at the start",
       {"--first", "1", "--last", "3"},
       {"notes"},
       {"+f2", "+f1", "+f3", "+f4"},
       "watching 1 folder, 3 missing",
       "filled 2 (2 missing)\nfilled 1 (1 missing)\nfilled 3 (0 missing)\n"},
      {"notes and a short sequence beside the render",
       {"--sequences", "--first", "1001", "--last", "1002"},
       {"readme1.txt", "take1.txt", "take2.txt", "beauty.1001.exr", "depth.1001.exr"},
       {"+depth.1002.exr", "+beauty.1002.exr", "+beauty.1003.exr"},
       "",
       "depth.%d.exr: filled 1002 (0 missing)\nbeauty.%d.exr: filled 1002 (0 missing)\n"},
      {"a render begun after the watch",
       {"--sequences", "--first", "1", "--last", "2"},
       {"readme1000.txt"},
       {"+beauty.1.exr", "-beauty.1.exr", "+beauty.2.exr", "+beauty.1.exr", "+beauty.3.exr"},
       "",
       "beauty.%d.exr: missing 2 (1 missing)\nbeauty.%d.exr: missing 1 (2 missing)\n"
       "beauty.%d.exr: filled 2 (1 missing)\nbeauty.%d.exr: filled 1 (0 missing)\n"},
  };
  for (const Case& c : cases) {
    const test::TempFolder dir;
    for (const std::string& name : c.there) dir.touch(name);
    ScriptedSystem system(steps(dir.path(), c.ops));
    std::vector<std::string> args{"--watch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(dir.str());
    run_qvn_check(args, system);
    EXPECT_EQ(change_lines(system.out.text), c.lines) << c.what;
    // One step left means that the watch ended exactly when the last awaited frame came. 0 would
    // mean that it waited on, and 2 or more that it ended too soon.
    EXPECT_EQ(system.record.steps_left, 1U) << c.what << ": the watch did not end there";
    if (!c.start.empty()) {
      EXPECT_EQ(system.err.text.substr(0, system.err.text.find('\n')), "qvn-check: " + c.start)
          << c.what;
    }
  }
}

// The frames expected come from the pattern itself in one case and from --frames in the other.
// Frame 1 is there from the start, so both begin with 2 and 3 missing and tell the same two
// fillings.
TEST(WatchCommand, APatternIsWatchedForItsSequenceAlone) {
  struct Case {
    std::vector<std::string> args;  // the pattern follows
    const char* pattern;
    std::string start;
    std::string lines;
  };
  const Case cases[] = {
      {{},
       "shot.1-3#.exr",
       "watching 1 folder, 2 missing",
       "shot.1-3#.exr: filled 2 (1 missing)\nshot.1-3#.exr: filled 3 (0 missing)\n"},
      {{"--frames", "2-3"},
       "shot.%04d.exr",
       "watching 1 folder, 2 missing",
       "shot.%04d.exr: filled 2 (1 missing)\nshot.%04d.exr: filled 3 (0 missing)\n"},
  };
  for (const Case& c : cases) {
    const test::TempFolder dir;
    for (const char* name : {"shot.0001.exr", "other.0002.exr", "notes.txt"}) dir.touch(name);
    // other.0003.exr belongs to another sequence, and shot.3.exr lacks the four digits that both
    // patterns ask for, so neither may fill frame 3. It is filled only by shot.0003.exr, which
    // ends the watch before the last step.
    ScriptedSystem system(steps(dir.path(), {"+other.0003.exr", "+shot.0002.exr", "+shot.3.exr",
                                             "+shot.0003.exr", "+shot.0004.exr"}));
    std::vector<std::string> args{"--watch"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back((dir.path() / c.pattern).string());
    EXPECT_EQ(run_qvn_check(args, system), 0) << c.pattern << ": " << system.err.text;
    EXPECT_EQ(change_lines(system.out.text), c.lines) << c.pattern;
    EXPECT_EQ(system.record.steps_left, 1U) << c.pattern;
    EXPECT_EQ(system.err.text, "qvn-check: " + c.start + "\n") << c.pattern;
  }
}

// A watched folder can be deleted or renamed and made again under its name. The command then
// watches the parent until the name is back, lists the folder afresh and goes on with the same
// expected frames.
TEST(WatchCommand, AFolderGoneIsAwaitedInItsParentUntilItComesBack) {
  const test::TempFolder parent;
  const fs::path d = parent.path() / "out";
  using K = FolderChange::Kind;
  // Also works where the folder is already there, since create_directory then just returns false.
  // The folder's path is copied into the lambda.
  const auto remake = [d](const std::vector<const char*>& names) {
    fs::create_directory(d);
    for (const char* name : names) std::ofstream(d / name).put('x');
  };
  // Wiped, its frames told going first, then made again.
  fs::create_directory(d);
  remake({"f1", "f2"});
  // Frames 1 and 2 are told as going before the folder is, so the count climbs from 1 to 3 ahead
  // of the "folder gone" line. The folder's return is told as an entry of the parent, and f1
  // within it is found by listing, without a notice of its own. f2 and f3 then complete the
  // frames, and f4 is not reached.
  std::deque<ScriptedWatch::Step> wiped{
      {[d] { fs::remove_all(d); },
       {change(K::went, d, "f1"), change(K::went, d, "f2"), {K::gone, d, {}, true}}},
      {[&] { remake({"f1"}); }, {{K::appeared, parent.path(), "out", true}}},
      step(d, "+f2"),
      step(d, "+f3"),
      step(d, "+f4")};
  ScriptedSystem system(std::move(wiped));
  EXPECT_EQ(run_qvn_check({"--watch", "--first", "1", "--last", "3", d.string()}, system), 0);
  EXPECT_EQ(system.out.text,
            "missing 1 (2 missing)\nmissing 2 (3 missing)\nfolder gone (3 missing)\n"
            "folder back (3 missing)\nfilled 1 (2 missing)\nfilled 2 (1 missing)\n"
            "filled 3 (0 missing)\n");
  EXPECT_EQ(system.err.text, "qvn-check: watching 1 folder, 1 missing\nqvn-check: the folder " +
                                 d.string() + " went; watching for it to come back\n" +
                                 "qvn-check: the folder " + d.string() +
                                 " came back; watching it again\n");
  EXPECT_EQ(system.record.steps_left, 1U);
  // The parent is watched only while the folder is away: it is taken up after the folder is
  // forgotten, and forgotten in turn once the folder is back.
  EXPECT_EQ(system.record.watched, (std::vector<fs::path>{d, parent.path(), d}));
  EXPECT_EQ(system.record.forgotten, (std::vector<fs::path>{d, parent.path()}));
  // Renamed away and made again before its parent was watched: back at once.
  fs::remove_all(d);
  remake({"f1", "f2"});
  // The new folder exists before the old one is told as gone, so no notice from the parent will
  // come. The command has to look for the folder itself once it turns to the parent; otherwise it
  // would go on waiting. As the frames had no notices of their own, 1-2 are told missing in one
  // line and 1-3 filled in another.
  ScriptedSystem renamed({{[&] {
                             fs::rename(d, parent.path() / "out.old");
                             remake({"f1", "f2", "f3"});
                           },
                           {{K::gone, d, {}, true}}},
                          step(d, "+f4")});
  EXPECT_EQ(run_qvn_check({"--watch", "--json", "--frames", "1-3", d.string()}, renamed), 0);
  const std::string path = "\"path\":\"" + d.string() + "\"";
  EXPECT_EQ(renamed.out.text.substr(0, renamed.out.text.find("{\"schema\"")),
            "{\"change\":\"missing\"," + path + ",\"first\":1,\"last\":2,\"missing_count\":3}\n" +
                "{\"change\":\"folder_gone\"," + path + ",\"missing_count\":3}\n" +
                "{\"change\":\"folder_back\"," + path + ",\"missing_count\":3}\n" +
                "{\"change\":\"filled\"," + path +
                ",\"first\":1,\"last\":3,\"missing_count\":0}\n");
  EXPECT_EQ(renamed.record.steps_left, 1U);
}

// Unlike the folder given on the command line, a folder further down is told as an entry that went
// from its parent. Its frames stay expected: sh010 held 1 and 2 of 1-3, so losing it raises its
// missing frames from 1 to 3, and its return with all three brings them to 0.
TEST(WatchCommand, AFolderOfATreeThatGoesIsMissingUntilItComesBack) {
  const test::TempFolder dir;
  const fs::path& d = dir.path();
  for (const char* name : {"sh010/f1", "sh010/f2", "sh020/f1", "sh020/f2", "sh020/f3"}) {
    // Makes the subfolder before a file is put in it; repeating this for the next name in the same
    // subfolder does no harm.
    fs::create_directories((d / name).parent_path());
    dir.touch(name);
  }
  using K = FolderChange::Kind;
  // sh020 is complete throughout, so the watch hangs on sh010 alone and ends on its return. The
  // last step, which would take a frame from sh020, must stay untaken.
  ScriptedSystem system({{[&] { fs::remove_all(d / "sh010"); }, {{K::went, d, "sh010", true}}},
                         {[&] {
                            fs::create_directory(d / "sh010");
                            for (const char* name : {"sh010/f1", "sh010/f2", "sh010/f3"})
                              dir.touch(name);
                          },
                          {{K::appeared, d, "sh010", true}}},
                         step(d / "sh020", "-f1")});
  EXPECT_EQ(
      run_qvn_check({"--watch", "-r", "--rule", "frame", "--first", "1", "--last", "3", d.string()},
                    system),
      0);
  const std::string sh010 = (d / "sh010").string();
  EXPECT_EQ(change_lines(system.out.text),
            sh010 + ": missing 1-2 (3 missing)\n" + sh010 + ": filled 1-3 (0 missing)\n");
  EXPECT_EQ(system.record.steps_left, 1U);
}

// Combinations that a watch can't serve are refused as errors of usage, with status 2 and the hint
// to try --help. An idle time of 0 is refused too, as it must be above 0.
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
    // No steps are needed, since each of these runs should end on its arguments. If one did start
    // to watch, its first wait would be interrupted and the checks below would fail, not hang.
    ScriptedSystem system({});
    EXPECT_EQ(run_qvn_check(c.args, system), 2) << c.error;
    EXPECT_EQ(system.err.text, "qvn-check: " + c.error + "\nTry 'qvn-check --help'.\n");
  }
}

}  // namespace
}  // namespace qvn::cli
