// Walking trees through the POSIX file system, with entry types from the listing or looked up.
#include "cli/tree_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/command_support.h"
#include "tests/cli/string_system.h"
#include "tests/support/forwarding_file_system.h"

namespace qvn::cli {
namespace {

namespace fs = std::filesystem;

// Each folder the walk ends, with what its listing said.
class Ends final : public TreeVisitor {
 public:
  explicit Ends(std::string root) : root_(std::move(root)) {}
  void entry(const FolderEntry& /*entry*/) override {}
  void end_folder(const fs::path& folder, const FsStatus& listing) override {
    text += folder.native().substr(root_.size()) + ": " + (listing.ok() ? "ok" : listing.reason);
    text += '\n';
  }
  std::string text;

 private:
  std::string root_;
};

// What `body` gives, run as the user "nobody" where the test runs as root (whom no permission
// stops), as the test's own user otherwise.
std::string unprivileged(const std::function<std::string()>& body) {
  const test::TempFolder results;
  fs::permissions(results.path(), fs::perms::all);
  const std::string file = (results.path() / "text").string();
  const int status = test::run_as_nobody([&] {
    const std::string text = body();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 97;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written ? 0 : 96;
  });
  if (status == -1) return body();
  return status == 0 ? test::read_bytes(file) : "child failed with " + std::to_string(status);
}

std::string walked_unprivileged(const fs::path& root, EntryTypes types) {
  return unprivileged([&] {
    PosixFileSystem files(types);
    Ends ends(root.native());
    walk_tree(files, root, ends);
    return ends.text;
  });
}

// The command on the POSIX file system as the caller makes it, its output kept in strings.
class TestSystem final : public StringSystem {
 public:
  explicit TestSystem(FileSystem& fs) : fs_(fs) {}
  FileSystem& file_system() override { return fs_; }

 private:
  FileSystem& fs_;
};

TEST(TreeWalk, AnEntryWhoseTypeCannotBeReadIsAnErrorNotAFile) {
  const test::TempFolder tree;
  fs::permissions(tree.path(), fs::perms::all);
  test::fill(tree, {"a/s1", "a/in/t1", "shut/s1", "shut/sub/t1"});
  fs::create_directory_symlink("a", tree.path() / "link");
  // Listed but not searched: each entry's type can be read from the listing alone.
  fs::permissions(tree.path() / "shut", fs::perms::owner_read | fs::perms::others_read);
  const std::string denied = "cannot tell whether it is a folder: Permission denied";
  struct Case {
    EntryTypes types;
    std::string ends;
  };
  const Case cases[] = {
      {EntryTypes::from_listing,
       ": ok\n/a: ok\n/a/in: ok\n/shut: ok\n/shut/sub: Permission denied\n"},
      {EntryTypes::looked_up,
       ": ok\n/a: ok\n/a/in: ok\n/shut: ok\n/shut/s1: " + denied + "\n/shut/sub: " + denied + "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walked_unprivileged(tree.path(), c.types), c.ends)
        << (c.types == EntryTypes::looked_up ? "looked up" : "from the listing");
  }
  fs::permissions(tree.path() / "shut", fs::perms::owner_all);
}

TEST(TreeWalk, TheCommandSaysWhyAndEndsWithAnError) {
  const test::TempFolder tree;
  fs::permissions(tree.path(), fs::perms::all);
  test::fill(tree, {"a/s1", "a/s2", "shut/sub/t1", "shut/sub/t3"});
  fs::permissions(tree.path() / "shut", fs::perms::owner_read | fs::perms::others_read);
  const std::string told = unprivileged([&] {
    PosixFileSystem files(EntryTypes::looked_up);
    TestSystem system(files);
    const int status = run_qvn_check({"-r", tree.str()}, system);
    return std::to_string(status) + "\n" + system.out.text + system.err.text;
  });
  fs::permissions(tree.path() / "shut", fs::perms::owner_all);
  EXPECT_EQ(told, "2\nqvn-check: cannot list " + tree.str() +
                      "/shut/sub: cannot tell whether it is a folder: Permission denied\n");
}

// Only what passes folders over needs the entries' types; everything else asks for names alone,
// which Wine and file systems whose listings give no types give without a look-up per entry.
TEST(TreeWalk, OnlyWhatPassesFoldersOverAsksForTypes) {
  const test::TempFolder tree;
  test::fill(tree, {"shot0001.exr", "shot0003.exr", "sub/shot0001.exr"});
  const test::TempFolder reports;
  const std::string report = reports.str() + "/LIST.TXT";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {{}, {"names"}},
      {{"--rule", "trailing", "-v"}, {"names"}},
      {{"--rule", "position", "--from", "5", "--to", "5", "--duplicates"}, {"names"}},
      {{"--output", report}, {"names"}},
      {{"--rule", "frame"}, {"types"}},
      {{"--sequences", "--json"}, {"types"}},
      {{"-r"}, {"types", "types"}},
  };
  for (const Case& c : cases) {
    test::ListingsAsked files;
    TestSystem system(files);
    std::vector<std::string> args = c.options;
    args.push_back(tree.str());
    std::string shown;
    for (const std::string& a : c.options) shown += a + " ";
    EXPECT_LT(run_qvn_check(args, system), 2) << shown << system.err.text;
    EXPECT_EQ(files.asked, c.asked) << shown;
  }
}

}  // namespace
}  // namespace qvn::cli
