// qvn-check --names over a listing that names folders as well as files: a listed path that other
// listed paths sit under is a folder, in whichever order the listing gives the two, so that a
// listing of a tree gives what -r over the tree gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using test::CommandResult;
using test::qvn_check;
using test::qvn_check_reading;
using test::TempFolder;

using Arguments = std::vector<std::string>;

constexpr const char* kTree = "tree";  // the tree's name, as both runs are given it

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The orders in which tools list a tree: find's walk, its contents before their folder
// (-depth), a listing sorted by bytes, files alone (tar and object stores often give no folder
// lines), and folders marked with a final "/".
struct Order {
  const char* what;
  Arguments find;
  bool sorted = false;
  bool names_folders = true;  // a listing of files alone names no folder as an entry
};

const Order kOrders[] = {
    {"find", {kTree, "-mindepth", "1"}},
    {"find -depth", {kTree, "-mindepth", "1", "-depth"}},
    {"sorted by bytes", {kTree, "-mindepth", "1"}, true},
    {"files alone", {kTree, "-mindepth", "1", "-not", "-type", "d"}, false, false},
    {"folders marked",
     {kTree, "-mindepth", "1", "(", "-type", "d", "-printf", "%p/\\n", "-o", "-print", ")"}},
};

std::string listing(const Order& order, const std::string& parent) {
  const CommandResult found = test::run_command("/usr/bin/find", order.find, parent);
  EXPECT_EQ(found.status, 0) << found.err;
  std::vector<std::string> lines = lines_of(found.out);
  if (order.sorted) std::sort(lines.begin(), lines.end());
  return joined(lines);
}

// The JSON document of a listing names it; the walk's has no such field.
std::string without_listing_name(std::string document) {
  const std::string field = ",\"names\":\"-\"";
  const std::size_t at = document.find(field);
  if (at != std::string::npos) document.erase(at, field.size());
  return document;
}

// A check, and whether it reads a folder's name as any other (the leading rule does, as the
// window program does): a listing that names no folder then misses them, where -r does not.
struct Check {
  Arguments args;
  bool reads_folders = false;
};

const Check kChecks[] = {
    {{"--sequences"}},
    {{"--rule", "frame", "--ranges"}},
    {{"--sequences", "--json", "--duplicates"}},
    {{}, true},
};

// Each order's listing, checked with `check`, against -r over the tree, byte for byte.
void expect_listings_as_the_walk(const TempFolder& parent, const Check& c,
                                 const std::string& what) {
  const Arguments& check = c.args;
  Arguments walk = check;
  walk.insert(walk.end(), {"-r", kTree});
  const CommandResult walked = qvn_check(walk, parent.str());
  Arguments listed = check;
  listed.insert(listed.end(), {"--names", "-"});
  for (const Order& order : kOrders) {
    if (c.reads_folders && !order.names_folders) continue;
    SCOPED_TRACE(what + ", " + order.what + ", " + testing::PrintToString(check));
    const CommandResult read = qvn_check_reading(listed, listing(order, parent.str()));
    EXPECT_EQ(without_listing_name(read.out), walked.out) << read.err;
    EXPECT_EQ(read.err, walked.err);
    EXPECT_EQ(read.status, walked.status);
  }
}

TEST(ListedFolders, ShotFoldersAreNoSequenceInAnyOrder) {
  const TempFolder parent;
  const std::string t = parent.str() + "/" + kTree;
  // The shot folders and a folder named as a frame give no number; sh010.0002.exr sorts between
  // the folder sh010 and its contents, and sh0100 after them.
  test::fill(parent, {"tree/sh010/a.0001.exr", "tree/sh010/a.0003.exr", "tree/sh020/a.0001.exr",
                      "tree/sh040/b.0002.exr", "tree/sh040/b.0005.exr", "tree/sh010.0002.exr",
                      "tree/sh0100", "tree/beauty.0005.exr/x.0001.exr", "tree/beauty.0001.exr"});
  for (const Check& check : kChecks) expect_listings_as_the_walk(parent, check, "shots");
  // What the issue saw: the three shot folders taken for a sequence sh%03d of 28 missing.
  const CommandResult found = test::run_command("/usr/bin/find", kOrders[0].find, parent.str());
  const CommandResult read = qvn_check_reading({"--names", "-", "--sequences"}, found.out);
  EXPECT_EQ(read.out.find("sh%03d"), std::string::npos) << read.out;
}

TEST(ListedFolders, AFolderIsKnownByAPathDeepUnderIt) {
  const TempFolder parent;
  test::fill(parent,
             {"tree/sh010/b/c.0001.exr", "tree/sh020/d.0001.exr", "tree/sh040", "tree/a.0038.exr"});
  // Contents before their folders, and sh010/b never listed: sh010 holds no entry of its own.
  const std::string listing = joined({"tree/sh010/b/c.0001.exr", "tree/sh020/d.0001.exr",
                                      "tree/sh020", "tree/a.0038.exr", "tree/sh010", "tree/sh040"});
  const CommandResult walked =
      qvn_check({"--rule", "frame", "--ranges", "-r", kTree}, parent.str());
  const CommandResult read =
      qvn_check_reading({"--rule", "frame", "--ranges", "--names", "-"}, listing);
  EXPECT_EQ(walked.status, 1) << walked.err;
  EXPECT_EQ(read.out, walked.out);
  EXPECT_EQ(read.status, walked.status);
}

// Random trees of shot folders and frames, with names that begin with a sibling folder's name;
// every folder holds something (an empty folder is told apart by -r only, see below).
class TreeGenerator {
 public:
  explicit TreeGenerator(std::uint64_t seed) : rng_(seed) {}

  std::vector<std::string> next() {
    std::vector<std::string> files;
    add_folder(kTree, 0, files);
    return files;
  }

 private:
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }

  void add_folder(const std::string& path, int depth, std::vector<std::string>& files) {
    static const char* const kHeads[] = {"a.", "beauty.", "sh", "", "shot_v002."};
    static const char* const kTails[] = {".exr", "", ".jpg"};
    const std::string head = kHeads[below(std::size(kHeads))];
    const std::string tail = kTails[below(std::size(kTails))];
    const std::uint64_t count = 1 + below(8);
    for (std::uint64_t i = 0; i < count; ++i) {
      std::string digits = std::to_string(1 + below(12));
      digits.insert(0, 4 - digits.size(), '0');
      files.push_back(std::string(path).append("/").append(head).append(digits).append(tail));
    }
    if (depth == 3) return;
    const std::uint64_t subfolders = below(4);
    for (std::uint64_t i = 0; i < subfolders; ++i) {
      const std::string name = sub_name();
      const std::string sub = std::string(path).append("/").append(name);
      add_folder(sub, depth + 1, files);
      // A name beginning with the folder's, listed between it and its contents when sorted.
      if (below(3) == 0)
        files.push_back(std::string(sub).append(".000").append(std::to_string(below(9))));
    }
  }

  std::string sub_name() {
    static const char* const kNames[] = {"sh", "shot.v", "take_", "", "a-", "sh0"};
    return kNames[below(std::size(kNames))] + std::to_string(10 * (1 + below(6)));
  }

  std::mt19937_64 rng_;
};

TEST(ListedFolders, FindOverRandomTreesGivesWhatTheWalkGives) {
  TreeGenerator generate(20261219);
  for (int tree = 0; tree < 16; ++tree) {
    const TempFolder parent;
    test::fill(parent, generate.next());
    for (const Check& check : kChecks) {
      expect_listings_as_the_walk(parent, check, "tree " + std::to_string(tree));
    }
  }
}

// What a listing cannot tell: a folder with nothing under it is a name like any other, unless
// the listing marks it with a final "/" (find's -printf "%p/\n" for folders).
TEST(ListedFolders, AnEmptyFolderIsAnEntryUnlessMarked) {
  const TempFolder parent;
  test::fill(parent, {"tree/a.0001.exr", "tree/a.0002.exr", "tree/sh010/a.0001.exr",
                      "tree/sh010/a.0003.exr"});
  std::filesystem::create_directory(parent.path() / kTree / "sh030");
  const Arguments check = {"--rule", "frame", "--ranges"};
  Arguments walk = check;
  walk.insert(walk.end(), {"-r", kTree});
  const CommandResult walked = qvn_check(walk, parent.str());
  EXPECT_EQ(walked.status, 1) << walked.err;
  Arguments listed = check;
  listed.insert(listed.end(), {"--names", "-"});
  const CommandResult plain = qvn_check_reading(listed, listing(kOrders[0], parent.str()));
  EXPECT_NE(plain.out, walked.out);
  EXPECT_NE(plain.out.find("tree:\n3-29\n"), std::string::npos) << plain.out;
  const CommandResult marked = qvn_check_reading(listed, listing(kOrders[4], parent.str()));
  EXPECT_EQ(marked.out, walked.out);
  EXPECT_EQ(marked.status, walked.status);
}

}  // namespace
}  // namespace qvn
