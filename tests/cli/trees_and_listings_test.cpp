// qvn-check -r over trees and --names over listings: each folder on its own, under its path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "tests/cli/command_support.h"

namespace qvn {
namespace {

using nlohmann::json;
using test::CommandResult;
using test::qvn_check;
using test::qvn_check_reading;
using test::TempFolder;

namespace fs = std::filesystem;

// A link is named as an entry but not entered: z5 supplies 5 to the top folder, so 2 and 4 are
// missing there, yet no block for z5 follows. The blocks also pin the order of the walk: a/deep
// comes right after a and before a-b, though "a-b" sorts before "a/deep" when whole paths are
// compared as text, since '-' is less than '/'.
TEST(Recursive, EveryFolderOnItsOwnAndLinksNotFollowed) {
  const TempFolder tree;
  test::fill(tree, {"top1", "top3", "a/f1.exr", "a/f2.exr", "a/f4.exr", "a-b/g7", "a-b/g9",
                    "a/deep/h10", "a/deep/h12", "fine/k1", "fine/k2"});
  // This name has no digits, so it adds nothing to the numbers of a/, which stay 1, 2 and 4.
  fs::create_directory_symlink(tree.path(), tree.path() / "a" / "loop");  // a loop upwards
  fs::create_directory_symlink(tree.path() / "a", tree.path() / "z5");    // a link to a folder
  const CommandResult r = qvn_check({"-r", "--ranges", tree.str()});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string t = tree.str();
  // top: top1, top3 and the link z5 (an entry like any other) give 1, 3, 5.
  EXPECT_EQ(r.out,
            t + ":\n2\n4\n\n" + t + "/a:\n3\n\n" + t + "/a/deep:\n11\n\n" + t + "/a-b:\n8\n");
  EXPECT_EQ(r.err, "");
  // A complete folder prints nothing under -r, not even its heading, and the status falls to 0.
  const CommandResult fine = qvn_check({"--recursive", tree.str() + "/fine"});
  EXPECT_EQ(fine.status, 0);
  EXPECT_EQ(fine.out, "");
}

TEST(Recursive, AnUnreadableFolderIsReportedAndTheOthersChecked) {
  const TempFolder tree;
  // The command runs without privileges and possibly as another user, so others need read
  // permission to list the top folder and search permission to reach what is in it.
  fs::permissions(tree.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  test::fill(tree, {"a/s1", "a/s3", "locked/s1", "locked/s5", "z/s1", "z/s4"});
  // Its entries 1 and 5 would show a gap of 2-4 if they were read, so the output below also proves
  // that they were not.
  fs::permissions(tree.path() / "locked", fs::perms::none);
  const CommandResult r = test::qvn_check_unprivileged({"-r", "--ranges", tree.str()});
  // Permissions come back before the checks, so that the temporary folder can be emptied again.
  fs::permissions(tree.path() / "locked", fs::perms::owner_all);
  // The gaps found in a/ and z/ would give 1 by themselves; the folder that could not be listed
  // raises it to 2.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, tree.str() + "/a:\n2\n\n" + tree.str() + "/z:\n2-3\n");
  EXPECT_EQ(r.err, "qvn-check: cannot list " + tree.str() + "/locked: Permission denied\n");
}

// The same options go to a walk of the tree and to a listing of it, and the two JSON documents are
// compared whole, so any difference in grouping, order or counts shows up.
TEST(Names, AListingIsCheckedAsTheTreeItNames) {
  const TempFolder tree;
  test::fill(tree, {"shot/b.0001.exr", "shot/b.0003.exr", "shot/d.0001.exr", "shot/d.0002.exr",
                    "other/x5", "other/x8", "dup/7.jpg", "dup/007.jpg"});
  const std::string t = tree.str();
  const std::vector<std::string> options = {"--json", "--sequences", "--duplicates", "--first",
                                            "1"};
  std::vector<std::string> walk = options;
  walk.insert(walk.end(), {"-r", t});
  const CommandResult walked = qvn_check(walk);
  // The depth option leaves out the line for the top folder itself. find writes entries in
  // whatever order the file system gives them, so equal documents also mean that the order of the
  // lines has no effect.
  const CommandResult found = test::run_command("/usr/bin/find", {t, "-mindepth", "1"});
  std::vector<std::string> listed = options;
  listed.insert(listed.end(), {"--names", "-"});
  const CommandResult read = qvn_check_reading(listed, found.out);
  EXPECT_EQ(read.status, 1) << read.err;
  EXPECT_EQ(read.status, walked.status);
  json want = json::parse(walked.out);
  // This key is the one difference allowed between the documents: it holds the listing's name, "-"
  // for standard input. Setting it on the walk's document makes the rest comparable as it stands.
  want["names"] = "-";
  EXPECT_EQ(json::parse(read.out), want);
}

TEST(Names, LinesOrNulSeparatedFromAPipe) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    // Kept as a std::string because one input holds NUL bytes. That one is built with its length,
    // 16, as the constructor without a length would stop at the first NUL, after "line1".
    std::string input;
    std::string out;
    // 1 means that numbers are missing, 3 that no numbered name was found, which includes an empty
    // input.
    int status;
  };
  // Lines of one folder need not stand together: r/a gets 1, 4 and then 2 after a line of r/b,
  // leaving 3. Folders are matched by their normalized path but shown as first spelled: a/./b, a/b
  // and ./a/../a/b/. are one folder with 4, 1 and 3, so only 2 is missing. Dot-dot is worked out
  // from the text, so gone/.. is the current folder whether or not gone exists, and 6 and 8 leave
  // 7.
  const Case cases[] = {
      {"lines", {}, "r/a/1.png\nr/a/4.png\n\nr/b/2.png\nr/a/2.png\n", "r/a:\n3\n", 1},
      {"bare names", {"--ranges"}, "1.png\n5.png\n", ".:\n2-4\n", 1},
      {"CR LF", {}, "x/1.jpg\r\nx/3.jpg\r\n", "x:\n2\n", 1},
      {"tar and rclone name folders with a final /",
       {},
       "s/\ns/f1\ns/f3/\ns/f3/k1\ns/f3/k2\n",
       "s:\n2\n",
       1},
      {"NUL separated", {"--null"}, std::string("n/new\nline1\0n/3\0", 16), "n:\n2\n", 1},
      {"one folder however spelled", {}, "1.txt\n./3.txt\n", ".:\n2\n", 1},
      {"one folder under its first spelling",
       {"--ranges"},
       "./a/1\na/./b/4\na//5\na/b/1\n./a/../a/b/./3\n",
       "./a:\n2-4\n\na/./b:\n2\n",
       1},
      {"dot-dot taken as text", {}, "gone/../6\n./8\n", "gone/..:\n7\n", 1},
      {"nothing numbered", {}, "a/readme\n", "", 3},
      {"nothing at all", {}, "", "", 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--names", "-"});
    const CommandResult r = qvn_check_reading(args, c.input);
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
  }
}

// A newline in a name must not forge a line of output: such names are written as JSON strings.
TEST(TextOutput, NamesWithControlBytesAreQuoted) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string listed;  // NUL-separated paths
    std::string out;
  };
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the first NUL. In the first case the raw pattern would put
  // "  5" on a line of its own, just like a missing number. A quote at the start of a name also
  // calls for quoting, so that it can't pass for a quoted name, while a quote further in and UTF-8
  // bytes stay as they are.
  const Case cases[] = {
      {"a pattern",
       {"--sequences"},
       "d/x\n  5\ny.01.exr\0d/x\n  5\ny.03.exr\0"s,
       "d:\n\"x\\n  5\\ny.%02d.exr\": 1 to 3, 2 entries, 1 missing\n  2\n"},
      {"a folder", {}, "a\nb/1\0a\nb/3\0"s, "\"a\\nb\":\n2\n"},
      {"a carriage return and an escape",
       {},
       "c\r\x1b[2J/1\0c\r\x1b[2J/3\0"s,
       "\"c\\r\\u001b[2J\":\n2\n"},
      {"a tab", {}, "t\tu/1\0t\tu/3\0"s, "\"t\\tu\":\n2\n"},
      {"a folder that begins with a quote", {}, "\"q\"/1\0\"q\"/3\0"s, "\"\\\"q\\\"\":\n2\n"},
      {"plain names as they are",
       {"--sequences"},
       "sp ace \xE5\x86\x99/p\"q 1.png\0sp ace \xE5\x86\x99/p\"q 3.png\0"s,
       "sp ace \xE5\x86\x99:\np\"q %d.png: 1 to 3, 2 entries, 1 missing\n  2\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--null", "--names", "-"});
    const CommandResult r = qvn_check_reading(args, c.listed);
    EXPECT_EQ(r.out, c.out) << c.what << "\n" << r.err;
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
  }
  // Paths from an argument or from a walk are quoted in the same way as those of a listing.
  // Unquoted, the first message here would break after "gone".
  const TempFolder folder;
  const CommandResult gone = qvn_check({folder.str() + "/gone\n1"});
  EXPECT_EQ(gone.err, "qvn-check: cannot list \"" + folder.str() +
                          "/gone\\n1\": No such file or directory\n");
  test::fill(folder, {"new\nline/1", "new\nline/3"});
  const CommandResult walked = qvn_check({"-r", folder.str()});
  EXPECT_EQ(walked.out, "\"" + folder.str() + "/new\\nline\":\n2\n");
}

TEST(Names, BadListingsAreErrorsWithTheLine) {
  const TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  };
  const std::string missing = folder.str() + "/missing.txt";
  // Lines and names are counted from 1. The first input is 10 bytes long with its NUL in the
  // second line; in the third, 70000 bytes pass the limit of 65536. The hint to try --help follows
  // only the errors in how options are combined, not those met while reading.
  const Case cases[] = {
      {{"--names", "-"},
       std::string("a/1\na/2\0x\n", 10),
       "qvn-check: -: line 2: a NUL byte in the line (give --null for NUL-separated names)\n"},
      {{"--null", "--names", "-"},
       "a/1\na/3\n",
       "qvn-check: -: name 1: newlines but no NUL byte (leave out --null for a listing of "
       "lines)\n"},
      {{"--names", "-"},
       "a/1\n" + std::string(70000, 'x') + "\n",
       "qvn-check: -: line 2: longer than 65536 bytes\n"},
      {{"--names", missing},
       "",
       "qvn-check: cannot read " + missing + ": No such file or directory\n"},
      {{"--names", folder.str()},
       "",
       "qvn-check: cannot read " + folder.str() + ": Is a directory\n"},
      {{"--names", "-", folder.str()},
       "",
       "qvn-check: give either --names or FOLDER, not both\nTry 'qvn-check --help'.\n"},
      {{"--null", folder.str()},
       "",
       "qvn-check: --null goes with --names\nTry 'qvn-check --help'.\n"},
  };
  for (const Case& c : cases) {
    const CommandResult r = qvn_check_reading(c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.args[1];
    // Two of the inputs begin with a good line, a/1, before the bad one, and still no partial
    // report may be written.
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
}

}  // namespace
}  // namespace qvn
