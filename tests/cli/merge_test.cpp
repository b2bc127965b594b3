// qvn-check --merge: the documents that --json --shard writes over parts of one listing, merged,
// give what one run over the whole listing gives, byte for byte; documents that were made
// otherwise are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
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

// Listings of the kinds of names that make merging hard: sequences padded and not, widths that
// change within a sequence, copies, names alone in their pattern, repeated lines, fractions
// under the position rule, numbers too large to hold, bytes that are not UTF-8, names without
// a number, folders as entries, one folder spelled in several ways, and a tree whose folders
// are listed too, before their contents as find lists them or after as find -depth does.
class ListingGenerator {
 public:
  // The engine's numbers for a seed are fixed by the C++ standard, but how std::shuffle uses them
  // is not, so a seed repeats its listings only with the same standard library.
  explicit ListingGenerator(std::uint64_t seed) : rng_(seed) {}

  // Makes a new listing from 3 to 7 series, six odd names and one tree. The tree goes in after the
  // shuffle, as one block, because the order of its folders and their contents matters and
  // folder_lines_ must keep pointing at the right lines.
  std::vector<std::string> next() {
    std::vector<std::string> lines;
    const int series = 3 + static_cast<int>(below(5));
    for (int i = 0; i < series; ++i) add_series(lines);
    for (int i = 0; i < 6; ++i) add_odd_name(lines);
    std::shuffle(lines.begin(), lines.end(), rng_);
    add_tree(lines);
    return lines;
  }

  // `count` places to cut `size` lines at, ascending; parts may be empty. Half of them fall
  // right before or after a folder's own line of the last listing's tree.
  std::vector<std::size_t> cuts(std::size_t size, std::size_t count) {
    // Needs a call of next first, and the size of the listing it returned: until then
    // folder_lines_ is empty and below(0) would divide by zero. After it there is at least one
    // folder line, that of "t".
    std::vector<std::size_t> at(count);
    for (std::size_t& c : at) {
      const std::size_t folder_line = folder_lines_[below(folder_lines_.size())];
      // below(size + 1) can give size itself, a cut after the last line. The other choice adds 0
      // or 1 to a folder's index, to cut before or after its line; as that index is at most size -
      // 1, the sum stays within the listing too.
      c = below(2) == 0 ? below(size + 1) : folder_line + below(2);
    }
    // shard_files takes each cut as the end of one part and the start of the next, so they must
    // ascend. Two equal cuts make an empty part.
    std::sort(at.begin(), at.end());
    return at;
  }

 private:
  // Gives 0 to n - 1; n must not be zero.
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
  std::string folder() {
    static const char* const kFolders[] = {"shots", "./shots", "shots//",  "shots/sh010",
                                           "x y",   "",        "deep/a/b", "b\xff"};
    const std::string f = pick(kFolders);
    // An empty folder stays empty, which leaves the name in the current folder; adding "/" would
    // move it to the root. The first three spellings become shots/, ./shots/ and shots///, all the
    // same folder.
    return f.empty() ? f : f + "/";
  }

  // Adds one run of numbered names, with gaps, changes of padding, copies and repeated lines
  // strewn in at random. Two series may draw the same folder, head and tail and so overlap, which
  // gives the merge duplicates across parts.
  void add_series(std::vector<std::string>& lines) {
    static const char* const kHeads[] = {"shot.",    "beauty.", "img",
                                         "take_02_", "abcd",    "\xe5\x86\x99"};
    static const char* const kTails[] = {".exr", ".jpg", "", ".tar.gz", "x.dat"};
    const std::string where = folder();
    const std::string head = pick(kHeads);
    const std::string tail = pick(kTails);
    const int width = static_cast<int>(below(3)) * 2;  // 0, 2 or 4
    const auto first = static_cast<std::int64_t>(below(40));
    const auto count = 1 + static_cast<std::int64_t>(below(120));
    // Half the series change their padding partway, so that which width is the most common
    // hangs on how many each block holds.
    const std::int64_t change_at =
        below(2) == 0 ? first + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(count)))
                      : first + count;
    // 3 to 5 digits, so it can be narrower or wider than the first width, or equal to it.
    const int other_width = 3 + static_cast<int>(below(3));
    for (std::int64_t n = first; n < first + count; ++n) {
      // Leaves out about one number in eight, so that there is something missing to report.
      if (below(8) == 0) continue;
      std::string digits = std::to_string(n);
      // About one number in fifteen goes without padding whatever its side of the change. With a
      // pad of 4, 7 becomes 0007; with 0 it stays 7.
      const int pad = below(15) == 0 ? 0 : n >= change_at ? other_width : width;
      // Without this test, a number already longer than its pad, such as 123 with a pad of 2,
      // would make the unsigned subtraction wrap round to a huge count.
      if (static_cast<int>(digits.size()) < pad) {
        digits.insert(0, static_cast<std::size_t>(pad) - digits.size(), '0');
      }
      const std::string name = where + head;
      lines.push_back(std::string(name).append(digits).append(tail));
      if (below(30) == 0)
        lines.push_back(std::string(name).append(digits).append(" (1)").append(tail));
      // Repeats whichever line came last, the copy marked (1) if one was just added.
      if (below(60) == 0) lines.push_back(lines.back());
    }
  }

  void add_odd_name(std::vector<std::string>& lines) {
    // Some of these can meet a series: abcd2.25x.dat has the head abcd and the tail x.dat, with a
    // fraction where the series has whole numbers. The number after big is above the signed 64-bit
    // range.
    static const char* const kNames[] = {
        "readme1.txt", ".hidden7",    "notes.txt",        "sub/",
        "x\xff_9.bin", "abcd1.5.dat", "abcd2.25x.dat",    "big12345678901234567890.dat",
        "abcd-3.dat",  "z0.png",      "shot.0001.exr.gz", "img0000"};
    lines.push_back(folder() + pick(kNames));
  }

  // Numbered folders of numbered frames, each folder's line among its contents' lines.
  void add_tree(std::vector<std::string>& lines) {
    const bool depth_first = below(2) == 0;
    std::vector<std::string> tree;
    folder_lines_.clear();
    // Records where the folder's line goes, counted from the start of the tree for now, so it must
    // run before the line is added.
    const auto add_folder = [&](const std::string& folder) {
      folder_lines_.push_back(tree.size());
      tree.push_back(folder);
    };
    if (!depth_first) add_folder("t");
    const int folders = 1 + static_cast<int>(below(4));
    for (int f = 0; f < folders; ++f) {
      const std::string folder = "t/" + std::to_string(f);
      if (!depth_first) add_folder(folder);
      // A folder may get no frames, and is then a listed path with nothing under it.
      const int frames = static_cast<int>(below(4));
      for (int n = 1; n <= frames; ++n) tree.push_back(folder + "/b.000" + std::to_string(n));
      if (depth_first) add_folder(folder);
    }
    if (depth_first) add_folder("t");
    const std::size_t at = below(lines.size() + 1);
    for (std::size_t& line : folder_lines_) line += at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), tree.begin(), tree.end());
  }

  std::mt19937_64 rng_;
  // Each call of next replaces these, so they fit only the listing returned last.
  std::vector<std::size_t> folder_lines_;  // where the tree's folders are listed
};

// Takes the lines from `from` up to but not including `to`; equal bounds give the empty text of an
// empty part.
std::string joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += lines[i] + "\n";
  return text;
}

// Takes its left side by value, so the checks and forms that tests reuse stay as they are. The
// right side must be spelled Arguments{...}, since a bare braced list cannot follow an operator.
Arguments operator+(Arguments a, const Arguments& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The listing cut into parts, each checked with --json --shard into a file of `scratch`.
std::vector<std::string> shard_files(const TempFolder& scratch,
                                     const std::vector<std::string>& lines,
                                     const std::vector<std::size_t>& cuts, const Arguments& check) {
  std::vector<std::string> files;
  std::size_t from = 0;
  // One round more than there are cuts: seven cuts make eight parts, the last running to the end
  // of the listing.
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : lines.size();
    const CommandResult part = qvn_check_reading(
        check + Arguments{"--json", "--shard", "--names", "-"}, joined(lines, from, to));
    // Even a part without lines must give a document. The status is not compared here;
    // AShardExitsZeroUnlessItFailed covers it.
    EXPECT_FALSE(part.out.empty()) << part.err;
    // The files keep the order of the listing, and the merge is given them in that order. It
    // matters, for instance, where a folder is shown by its first spelling.
    files.push_back(scratch.touch("part" + std::to_string(i) + ".json", part.out));
    from = to;
  }
  return files;
}

TEST(Merge, EightPartsGiveWhatOneRunOverTheWholeListingGives) {
  const std::vector<Arguments> checks = {
      {},
      {"--sequences"},
      {"--sequences", "--duplicates"},
      {"--duplicates"},
      {"--first", "0", "--last", "150"},
      {"--sequences", "--first", "5"},
      {"--sequences", "--last", "60", "--duplicates"},
      {"--frames", "1-200x2"},
      {"--sequences", "--frames", "0-40,50-90x3"},
      {"--rule", "position", "--from", "5", "--to", "5"},
      {"--rule", "position", "--from", "5", "--to", "4.5", "--duplicates"},
      {"--rule", "trailing", "--sequences"},
      {"--rule", "frame"},
  };
  // How a result is shown is chosen at the merge, so the shard files are written once for each
  // check and read again for each of these forms.
  const std::vector<Arguments> forms = {{}, {"--ranges"}, {"--json"}, {"--frame-list"}};
  ListingGenerator generator(18);
  for (int round = 0; round < 3; ++round) {
    const std::vector<std::string> lines = generator.next();
    const std::vector<std::size_t> cuts = generator.cuts(lines.size(), 7);
    for (const Arguments& check : checks) {
      // Each check writes its parts under the same names, part0.json onwards, so each has a folder
      // to itself.
      const TempFolder scratch;
      const std::vector<std::string> files = shard_files(scratch, lines, cuts, check);
      for (const Arguments& form : forms) {
        const CommandResult whole = qvn_check_reading(check + form + Arguments{"--names", "-"},
                                                      joined(lines, 0, lines.size()));
        // The check is not given again: the merge has to take it from the documents, and the
        // comparisons below fail if one of its options was lost on the way.
        const CommandResult merged = qvn_check(Arguments{"--merge"} + form + files);
        std::string what;
        for (const std::string& a : check + form) what += " " + a;
        SCOPED_TRACE("round " + std::to_string(round) + ":" + what);
        EXPECT_EQ(merged.status, whole.status) << merged.err;
        EXPECT_EQ(merged.out, whole.out);
        EXPECT_EQ(merged.err, whole.err);
      }
    }
  }
}

// Listings cut in two where what one part holds changes what the other's entries make.
TEST(Merge, WhatOnlyBothPartsTogetherShow) {
  // Names from one printf pattern and a range that includes both ends. The pattern must hold
  // exactly one conversion for an int.
  const auto numbered = [](const std::string& form, int from, int to) {
    std::vector<std::string> lines;
    for (int n = from; n <= to; ++n) {
      // snprintf writes into this buffer and the string is then cut to the length it returns:
      // s/shot.%04d.exr with 1 gives s/shot.0001.exr, 15 characters. Names must stay under 64
      // characters, since the returned length counts what did not fit as well.
      std::string line(64, '\0');
      line.resize(
          static_cast<std::size_t>(std::snprintf(line.data(), line.size(), form.c_str(), n)));
      lines.push_back(line);
    }
    return lines;
  };
  const auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    Arguments check;
    std::vector<std::string> lines;
    // How many lines go into the first part; the second gets the rest.
    std::size_t cut;
  };
  // In the first case part one holds 3 numbers of four digits and part two 90 of three, so the
  // common width is settled only by adding the counts. In the case of too many to list, part one
  // has 1 and 2000001 and misses the 1,999,999 numbers between, which part two brings. In the
  // last, s/7 looks like a numbered name until the other part shows a path under it.
  const Case cases[] = {
      {"the padding most numbers have, counted over both",
       {"--sequences"},
       concat(numbered("s/shot.%04d.exr", 1, 3), numbered("s/shot.%03d.exr", 10, 99)),
       3},
      {"a name alone in one part joins its sequence in the other",
       {"--sequences"},
       concat(numbered("s/a%d.txt", 1, 1), numbered("s/a%d.txt", 3, 5)),
       1},
      {"a number in both parts is a duplicate",
       {"--duplicates"},
       concat(numbered("s/%03d.jpg", 1, 4), numbered("s/%d.jpg", 4, 6)),
       4},
      {"missing numbers too many to list in one part, few in both",
       {},
       concat(numbered("s/f%d", 1, 1),
              concat(numbered("s/f%d", 2000001, 2000001), numbered("s/f%d", 2, 2000000))),
       2},
      {"a fraction in one part and a large number in the other",
       {"--rule", "position"},
       {"s/abcd1.5.dat", "s/abcd99999999999999999.dat"},
       1},
      {"a folder spelled two ways is shown as first listed", {}, {"./s/x1", "s/x3", "s//x5"}, 1},
      {"a folder's own line ends one part and its contents begin the next",
       {"--sequences"},
       {"shots", "shots/0", "shots/0/b.0001.exr", "shots/0/b.0002.exr"},
       2},
      {"a folder's contents end one part and its own line begins the next (find -depth)",
       {"--sequences"},
       {"shots/0/b.0001.exr", "shots/0/b.0002.exr", "shots/0", "shots"},
       2},
      {"a folder's line alone in a part, under the frame rule",
       {"--rule", "frame"},
       {"s/7", "s/7/f.0001.exr", "s/f.0008.exr"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder scratch;
    // A single cut, so two files.
    const std::vector<std::string> files = shard_files(scratch, c.lines, {c.cut}, c.check);
    for (const Arguments& form : {Arguments{}, Arguments{"--json"}}) {
      const CommandResult whole = qvn_check_reading(c.check + form + Arguments{"--names", "-"},
                                                    joined(c.lines, 0, c.lines.size()));
      const CommandResult merged = qvn_check(Arguments{"--merge"} + form + files);
      EXPECT_EQ(merged.status, whole.status) << merged.err;
      EXPECT_EQ(merged.out, whole.out);
      EXPECT_EQ(merged.err, whole.err);
    }
  }
}

TEST(Merge, FoldersGivenToSeveralRunsMergeAsOneRunOverThemAll) {
  const TempFolder tree;
  test::fill(tree, {"a/f1.exr", "a/f3.exr", "a/deep/h1", "a/deep/h4", "b/g2", "b/g5", "b/g5 (1)",
                    "b/x.0001.exr", "b/x.0003.exr"});
  const std::string a = tree.str() + "/a";
  const std::string b = tree.str() + "/b";
  // This folder is never made. It stands between the other two so that its error has to keep its
  // place among their results.
  const std::string gone = tree.str() + "/gone";
  struct Case {
    Arguments check;
    Arguments form;
  };
  const Case cases[] = {
      {{"--duplicates"}, {"--json"}},
      {{"--sequences"}, {}},
      {{"-r"}, {"--frame-list"}},
      {{"-r", "--sequences", "--first", "0"}, {"--ranges"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check.front());
    const TempFolder scratch;
    Arguments files;
    for (const std::string& folder : {a, gone, b}) {
      const CommandResult part = qvn_check(c.check + Arguments{"--json", "--shard", folder});
      // Only the document is kept, not what the run wrote to stderr. As the merge must still
      // report the folder gone exactly as the whole run does, the failure has to travel in the
      // document.
      files.push_back(scratch.touch("part" + std::to_string(files.size()), part.out));
    }
    const CommandResult whole = qvn_check(c.check + c.form + Arguments{a, gone, b});
    const CommandResult merged = qvn_check(Arguments{"--merge"} + c.form + files);
    // The missing folder makes the run fail whatever was found in the others.
    EXPECT_EQ(whole.status, 2);
    EXPECT_EQ(merged.status, whole.status);
    EXPECT_EQ(merged.out, whole.out);
    EXPECT_EQ(merged.err, whole.err);
  }
}

// A walk reads folders ahead on threads of its own; each folder's entries must still reach its
// shard document, or a merge of it would see the folder empty.
TEST(Merge, ATreeReadByThreadsKeepsEveryFoldersEntries) {
  const TempFolder tree;
  std::vector<std::string> names;
  for (int folder = 0; folder < 12; ++folder) {
    for (const int frame : {1, 2, 4, 7}) {
      // The numbers move with the folder: s0 holds 1, 2, 4 and 7, s3 holds 4, 5, 7 and 10. Entries
      // that ended up under another folder would therefore change the output, not only entries
      // that were lost.
      names.push_back("s" + std::to_string(folder) + "/f" + std::to_string(frame + folder));
    }
  }
  test::fill(tree, names);
  const TempFolder scratch;
  const CommandResult part = qvn_check({"-r", "--json", "--shard", tree.str()});
  const std::string file = scratch.touch("part", part.out);
  const CommandResult whole = qvn_check({"-r", tree.str()});
  const CommandResult merged = qvn_check({"--merge", file});
  // Shows that the run found the gaps, so that the comparison below is not between two empty
  // results.
  EXPECT_EQ(whole.status, 1);
  EXPECT_EQ(merged.status, whole.status);
  EXPECT_EQ(merged.out, whole.out);
}

// With both ends expected an empty pass misses every frame, but a folder that holds only the
// passes is none, in the merge as in the walk.
TEST(Merge, ATreesUpperFolderIsNoPassThatRenderedNothing) {
  const TempFolder tree;
  test::fill(tree, {"passes/a/f1.exr", "passes/a/f2.exr"});
  // The pass that rendered nothing has no file to create it by, so it is made here. It misses 1 to
  // 3 and passes/a misses 3, while passes itself, holding just the two folders, is not counted as
  // a pass.
  std::filesystem::create_directories(tree.path() / "passes/b");
  const Arguments check = {"-r", "--first", "1", "--last", "3"};
  const TempFolder scratch;
  // Runs inside the temporary folder with a relative path, as the whole run below does, so that
  // both name the folder alike.
  const CommandResult part =
      qvn_check(check + Arguments{"--json", "--shard", "passes"}, tree.str());
  const std::string file = scratch.touch("part", part.out);
  for (const Arguments& form : {Arguments{"--json"}, Arguments{"--frame-list"}}) {
    const CommandResult whole = qvn_check(check + form + Arguments{"passes"}, tree.str());
    const CommandResult merged = qvn_check(Arguments{"--merge"} + form + Arguments{file});
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(merged.status, whole.status);
    EXPECT_EQ(merged.out, whole.out);
  }
}

// A listing's current folder and its folders that hold only passes are no passes either.
TEST(Merge, AListingsUpperFoldersAreNoPassesThatRenderedNothing) {
  // The cut after three lines puts the line of shots and its pass 0 in one part and pass 1 in the
  // other, so the second part has no line for shots itself. Each pass has frame 1 of the expected
  // 1-2 and misses 2, and notes holds a name without a number.
  const std::vector<std::string> lines = {
      "shots", "shots/0",      "shots/0/beauty.0001.exr", "shots/1", "shots/1/beauty.0001.exr",
      "notes", "notes/log.txt"};
  const Arguments check = {"--sequences", "--frames", "1-2"};
  const TempFolder scratch;
  const std::vector<std::string> files = shard_files(scratch, lines, {3}, check);
  for (const Arguments& form : {Arguments{"--json"}, Arguments{"--frame-list"}}) {
    const CommandResult whole =
        qvn_check_reading(check + form + Arguments{"--names", "-"}, joined(lines, 0, lines.size()));
    const CommandResult merged = qvn_check(Arguments{"--merge"} + form + files);
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(merged.status, whole.status);
    EXPECT_EQ(merged.out, whole.out);
  }
}

// A part's findings are the merge's to judge: a shard fails only where it could not be made,
// so that a pipeline (set -e, GNU parallel) goes on to the merge.
TEST(Merge, AShardExitsZeroUnlessItFailed) {
  struct Case {
    const char* what;
    Arguments args;
    std::string listing;
    int whole;  // the status of the same run without --shard
    int part;
  };
  // Without --shard, 1 tells of missing or duplicate numbers, 3 of no number found and 2 of a
  // failure; with it the first two become 0 and 2 stays. The bad listing is given its length of 6
  // because a string made from the literal alone would end at the NUL.
  const Case cases[] = {
      {"missing numbers", {"--names", "-"}, "s/a1\ns/a3\n", 1, 0},
      {"a duplicate", {"--duplicates", "--names", "-"}, "s/a1\ns/a01\n", 1, 0},
      {"no number", {"--names", "-"}, "s/a\n", 3, 0},
      {"nothing missing", {"--names", "-"}, "s/a1\ns/a2\n", 0, 0},
      {"a bad listing", {"--names", "-"}, std::string("s/a1\0\n", 6), 2, 2},
      {"a folder that cannot be read", {"-r", "/nonexistent-qvn"}, "", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult whole = qvn_check_reading(c.args + Arguments{"--json"}, c.listing);
    EXPECT_EQ(whole.status, c.whole) << whole.err;
    // The listing goes in again from its start, to a run that differs from the one above only in
    // --shard.
    const CommandResult part =
        qvn_check_reading(c.args + Arguments{"--json", "--shard"}, c.listing);
    EXPECT_EQ(part.status, c.part) << part.err;
  }
}

TEST(Merge, DocumentsMadeOtherwiseAreRefused) {
  const TempFolder scratch;
  // Writes the document of a check over a listing and returns its path. --shard is left to the
  // caller because one document below must be made without it.
  const auto shard = [&](const std::string& name, const Arguments& check,
                         const std::string& listing) {
    const CommandResult r = qvn_check_reading(check + Arguments{"--json", "--names", "-"}, listing);
    return scratch.touch(name, r.out);
  };
  const std::string listing = "s/a1\ns/a3\n";
  const std::string plain = shard("plain.json", {"--shard"}, listing);
  const std::string sequences =
      shard("sequences.json", {"--shard", "--sequences", "--rule", "leading"}, listing);
  const std::string unsharded = shard("unsharded.json", {}, listing);
  const std::string of_folder =
      scratch.touch("folder.json", qvn_check({"--json", "--shard", scratch.str()}).out);
  std::string other_schema = test::read_bytes(plain);
  // The changes made to documents here rely on the exact text that qvn-check writes. If that text
  // changes, find gives npos and replace throws std::out_of_range, so the test fails instead of
  // trying an unaltered document.
  other_schema.replace(other_schema.find("\"schema\":2"), 10, "\"schema\":1");
  const std::string older = scratch.touch("older.json", other_schema);
  // The first 40 bytes end inside a string, and the message expected below names byte 41, the one
  // after the last.
  const std::string broken = scratch.touch("broken.json", test::read_bytes(plain).substr(0, 40));
  const std::string stranger =
      scratch.touch("stranger.json", "{\"program\":\"other\",\"folders\":[]}");
  // Still valid JSON, but the entries lack a field under the name that the merge looks for.
  const std::string cut_entries = scratch.touch(
      "cut.json", std::string(test::read_bytes(plain))
                      .replace(test::read_bytes(plain).find("\"forms\""), 7, "\"shapes\""));
  // A part whose entries claim another folder's key would be merged into that folder.
  const auto forged_key = [&](const std::string& name, const std::string& document,
                              const std::string& key, const std::string& forged) {
    std::string text = test::read_bytes(document);
    // Searches for the whole field, quotes included, because a key as short as t occurs in many
    // other words of the document.
    const std::string field = "\"key\":\"" + key + "\"";
    text.replace(text.find(field), field.size(), "\"key\":\"" + forged + "\"");
    return scratch.touch(name, text);
  };
  const std::string other_folder = shard("other.json", {"--shard"}, "t/a2\n");
  const std::string forged_listing = forged_key("forged.json", other_folder, "t", "s");
  const std::string forged_folder = forged_key("forged-folder.json", of_folder, scratch.str(), "s");
  // Gives the check a list of frames and then renames the first field of its first span, so that a
  // number the merge needs is absent while the JSON stays valid.
  std::string spanless =
      test::read_bytes(shard("frames.json", {"--shard", "--frames", "1-6"}, listing));
  const std::string first_field = "\"frames\":[{\"first\"";
  spanless.replace(spanless.find(first_field), first_field.size(), "\"frames\":[{\"begin\"");
  const std::string no_first = scratch.touch("spanless.json", spanless);
  std::string widened = test::read_bytes(plain);
  // Changes only the last of the four numbers, from 3 to 999999999999. The JSON stays valid, so
  // the refusal has to come from looking at the numbers themselves.
  widened.replace(widened.find("[1,1,3,3]"), 9, "[1,1,3,999999999999]");
  const std::string claims_more = scratch.touch("more.json", widened);
  struct Case {
    Arguments args;
    // Looked for anywhere in stderr, so it can leave out what comes before it, such as the name of
    // the refused file.
    std::string message;
  };
  const Case cases[] = {
      {{"--merge", plain, sequences},
       ": made with other options than " + plain + " (sequences differs)"},
      {{"--merge", plain, unsharded}, ": written without --shard, so it holds no entries to merge"},
      {{"--merge", plain, of_folder}, ": one of a listing and one of folders do not merge"},
      {{"--merge", older}, " in schema 1; this is "},
      {{"--merge", broken}, ": not a JSON document: a string ends early at byte 41"},
      {{"--merge", stranger}, ": not a document of qvn-check --json"},
      {{"--merge", cut_entries}, ": a folder's entries are not as --shard writes them"},
      {{"--merge", claims_more}, ": a folder's entries are not as --shard writes them"},
      {{"--merge", plain, forged_listing},
       ": entries.key s is not the folder's path t in its one spelling"},
      {{"--merge", forged_folder},
       ": entries.key s is not the folder's path " + scratch.str() + " in its one spelling"},
      {{"--merge", no_first},
       ": cannot be merged: a number of its check (positions, expected, frames) is no number"},
      {{"--merge", scratch.str() + "/none.json"}, "cannot read " + scratch.str() + "/none.json"},
      {{"--merge", "--sequences", plain}, "--merge checks as its documents were made"},
      {{"--merge", "--output", scratch.str() + "/r.txt", plain},
       "--merge writes to a file only as JSON"},
      {{"--merge"}, "--merge needs the FILEs that --json --shard wrote"},
      {{"--shard", "--names", "-"}, "--shard adds to the JSON document; give --json"},
  };
  for (const Case& c : cases) {
    const CommandResult r = qvn_check(c.args);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.status, 2);
    // A refusal must leave stdout empty, so that no partial result is taken for a merged one.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qvn
