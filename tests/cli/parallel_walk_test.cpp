// Walking trees with threads reading ahead: the same folders, entries and statuses, in the same
// order, as the walk on one thread gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/tree_walk.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/command_support.h"
#include "tests/cli/string_system.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

namespace qvn::cli {
namespace {

namespace fs = std::filesystem;

// The real file system with marked folders failing: "bad" ones at once, "half" ones after three
// entries; an entry "unsure" cannot be told to be a folder or not. Lists on `threads` threads.
class MarkedFailures final : public test::ForwardingFileSystem {
 public:
  explicit MarkedFailures(std::size_t threads) : threads_(threads) {}
  std::size_t concurrent_listings() const override { return threads_; }
  FsStatus list_entries(const Path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    const std::string name = folder.filename().native();
    if (name.starts_with("bad")) return {FsCode::access_denied, "marked bad"};
    const FsStatus unsure{FsCode::other, "marked unsure"};
    std::size_t seen = 0;
    FsStatus s = real_.list_entries(folder, [&](const FolderEntry& e) {
      if (name.starts_with("half") && ++seen > 3) return;
      FolderEntry told = e;
      if (e.native.starts_with("unsure")) told.type_error = &unsure;
      visit(told);
    });
    if (name.starts_with("half")) return {FsCode::other, "failed halfway"};
    return s;
  }

 private:
  std::size_t threads_;
};

// Each folder's beginning, entries (sorted: a listing's order is the file system's) and end.
class Record final : public TreeVisitor {
 public:
  void begin_folder(const fs::path& folder) override { text += "begin " + folder.native() + "\n"; }
  void entry(const FolderEntry& e) override {
    const std::string kind =
        e.type_error != nullptr ? "unsure: " + e.type_error->reason : (e.is_folder ? "d" : "f");
    entries.push_back("  " + std::string(e.native) + " " + kind + "\n");
  }
  void end_folder(const fs::path& folder, const FsStatus& listing) override {
    std::sort(entries.begin(), entries.end());
    for (const std::string& e : entries) text += e;
    entries.clear();
    text += "end " + folder.native() + ": " + (listing.ok() ? "ok" : listing.reason) + "\n";
  }
  std::string text;

 private:
  std::vector<std::string> entries;
};

// Folders of a few files each, some failing, some deep, and one too large to keep ahead.
void make_tree(const test::TempFolder& tree) {
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    const std::string head = i % 11 == 3 ? "bad" : (i % 13 == 5 ? "half" : "f");
    const std::string folder = head + std::to_string(1000 + i);
    for (int j = 0; j < 6; ++j) names.push_back(folder + "/s" + std::to_string(j));
    if (i % 7 == 0) names.push_back(folder + "/g/bad/t1");
    if (i % 9 == 0) names.push_back(folder + "/unsure.1");
    if (i % 17 == 0) names.push_back(folder + "/half.g/x1");
  }
  std::string deep = "deep";
  for (int d = 0; d < 40; ++d) {
    deep += "/d" + std::to_string(d);
    names.push_back(deep + "/n" + std::to_string(d));
  }
  test::fill(tree, names);
  const fs::path large = tree.path() / "large";
  fs::create_directory(large);
  for (int n = 0; n < 20000; ++n) {
    const fs::path name = large / ("shot." + std::to_string(n) + ".exr");
    ::close(::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  fs::create_directories(large / "inside" / "more");
}

std::string walked(const fs::path& root, std::size_t threads) {
  MarkedFailures files(threads);
  Record record;
  walk_tree(files, root, record);
  return record.text;
}

TEST(ParallelWalk, GivesWhatOneThreadGives) {
  const test::Watchdog watchdog(100);
  const test::TempFolder tree;
  make_tree(tree);
  const std::string alone = walked(tree.path(), 1);
  ASSERT_NE(alone.find("end " + tree.str() + "/bad1003: marked bad"), std::string::npos);
  ASSERT_NE(alone.find("end " + tree.str() + "/half1005: failed halfway"), std::string::npos);
  ASSERT_NE(alone.find("unsure.1 unsure: marked unsure"), std::string::npos);
  for (const std::size_t threads : {2U, 3U, 8U, 32U}) {
    EXPECT_EQ(walked(tree.path(), threads), alone) << threads << " threads";
  }
}

TEST(ParallelWalk, AVisitorsExceptionEndsTheWalk) {
  const test::Watchdog watchdog(100);
  const test::TempFolder tree;
  make_tree(tree);
  class Throws final : public TreeVisitor {
   public:
    void entry(const FolderEntry& /*entry*/) override {}
    void end_folder(const fs::path& /*folder*/, const FsStatus& /*listing*/) override {
      if (++ended == 40) throw std::runtime_error("visitor failed");
    }
    int ended = 0;
  };
  MarkedFailures files(8);
  Throws visitor;
  EXPECT_THROW(walk_tree(files, tree.path(), visitor), std::runtime_error);
  EXPECT_EQ(visitor.ended, 40);
}

// The command on the POSIX file system with a given number of readers.
class ReadersSystem final : public StringSystem {
 public:
  explicit ReadersSystem(std::size_t readers)
      : fs_(EntryTypes::from_listing, ReaderPlan{readers, 1}) {}
  FileSystem& file_system() override { return fs_; }

 private:
  PosixFileSystem fs_;
};

TEST(ParallelWalk, TheCommandReportsAsOnOneThread) {
  const test::Watchdog watchdog(100);
  const test::TempFolder tree;
  make_tree(tree);
  const auto run = [&](std::size_t readers, const std::vector<std::string>& options) {
    ReadersSystem system(readers);
    std::vector<std::string> args{"-r", tree.str()};
    args.insert(args.end(), options.begin(), options.end());
    const int status = run_qvn_check(args, system);
    return std::to_string(status) + "\n" + system.out.text + system.err.text;
  };
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{},
        {"--json", "--duplicates"},
        {"--sequences", "--ranges"},
        {"--rule", "trailing"}}) {  // names that code page 932 may change: checked by the walk
    const std::string alone = run(1, options);
    EXPECT_EQ(run(6, options), alone) << testing::PrintToString(options);
  }
  // Names told one by one come in the order of the listing, which several readers of the large
  // folder do not keep.
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      all.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  EXPECT_EQ(lines(run(6, {"-v"})), lines(run(1, {"-v"})));
}

}  // namespace
}  // namespace qvn::cli
