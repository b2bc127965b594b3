// Walking trees through the POSIX file system, with entry types from the listing or looked up.
#include "cli/tree_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/cli/command_support.h"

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

// The ends of a walk of `root` as the user "nobody" where the test runs as root (whom no
// permission stops), as the test's own user otherwise.
std::string walked_unprivileged(const fs::path& root, EntryTypes types) {
  const auto walk = [&] {
    PosixFileSystem files(types);
    Ends ends(root.native());
    walk_tree(files, root, ends);
    return ends.text;
  };
  const test::TempFolder results;
  fs::permissions(results.path(), fs::perms::all);
  const std::string file = (results.path() / "ends").string();
  const int status = test::run_as_nobody([&] {
    const std::string text = walk();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 97;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written ? 0 : 96;
  });
  if (status == -1) return walk();
  return status == 0 ? test::read_bytes(file) : "child failed with " + std::to_string(status);
}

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

}  // namespace
}  // namespace qvn::cli
