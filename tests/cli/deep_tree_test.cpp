// Trees deeper than the longest path the system opens, and deeper than the descriptors a process
// may hold: the walk reaches each folder from its parent's descriptor and keeps few open.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/tree_walk.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/string_system.h"
#include "tests/support/temp_folder.h"

namespace qvn::cli {
namespace {

namespace fs = std::filesystem;

// A chain of `levels` folders under `root`, each named `name`, with `files` in the deepest.
// Made and removed through descriptors, since no path to its bottom may be opened whole.
class DeepChain {
 public:
  DeepChain(fs::path root, std::size_t levels, std::string name, std::vector<std::string> files)
      : root_(std::move(root)), levels_(levels), name_(std::move(name)), files_(std::move(files)) {
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; i < levels_ && fd >= 0; ++i) {
      ::mkdirat(fd, name_.c_str(), 0755);
      const int down = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = down;
    }
    made_ = fd >= 0;
    for (const std::string& file : files_) {
      ::close(::openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    ::close(fd);
  }
  // Climbs back by "..", as it went down.
  ~DeepChain() {
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; i < levels_ && fd >= 0; ++i) {
      const int down = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = down;
    }
    for (const std::string& file : files_) ::unlinkat(fd, file.c_str(), 0);
    for (std::size_t i = 0; i < levels_ && fd >= 0; ++i) {
      const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = up;
      ::unlinkat(fd, name_.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

  bool made() const { return made_; }
  // The folder `level` folders down, as the walk names it.
  std::string folder(std::size_t level) const {
    std::string path = root_.native();
    for (std::size_t i = 0; i < level; ++i) path.append("/").append(name_);
    return path;
  }

 private:
  fs::path root_;
  std::size_t levels_;
  std::string name_;
  std::vector<std::string> files_;
  bool made_ = false;
};

// The process may hold no more than `most` descriptors while it lives.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t most) {
    ::getrlimit(RLIMIT_NOFILE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = most;
    set_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

// Each folder the walk ends, and whether its listing failed.
class Ends final : public TreeVisitor {
 public:
  void entry(const FolderEntry& /*entry*/) override {}
  void end_folder(const fs::path& folder, const FsStatus& listing) override {
    folders.push_back(folder.native());
    if (!listing.ok()) failures += folder.native().substr(0, 40) + "…: " + listing.reason + "\n";
  }
  std::vector<std::string> folders;
  std::string failures;
};

// The command on the POSIX file system, its output kept in strings.
class PosixStrings final : public StringSystem {
 public:
  FileSystem& file_system() override { return files_; }

 private:
  PosixFileSystem files_;
};

struct Shape {
  std::size_t levels;
  std::size_t name_bytes;
  rlim_t descriptors;  // the process's limit during the walk
};

const Shape kShapes[] = {
    {40, 200, 32},  // 8 KiB of path, and more folders than descriptors
    {2100, 1, 64},  // past PATH_MAX in names of one byte
    {300, 3, 24},   // short paths, far more folders than descriptors
};

TEST(DeepTree, EveryFolderIsListedWhateverItsDepth) {
  for (const Shape& shape : kShapes) {
    const test::TempFolder root;
    const DeepChain chain(root.path(), shape.levels, std::string(shape.name_bytes, 'd'), {});
    ASSERT_TRUE(chain.made()) << shape.levels << " levels";
    std::vector<std::string> want;
    for (std::size_t level = 0; level <= shape.levels; ++level) {
      want.push_back(chain.folder(level));
    }
    Ends ends;
    {
      const DescriptorLimit limit(shape.descriptors);
      ASSERT_TRUE(limit.set());
      PosixFileSystem files;
      walk_tree(files, root.path(), ends);
    }
    EXPECT_EQ(ends.failures, "") << shape.levels << " × " << shape.name_bytes;
    EXPECT_EQ(ends.folders.size(), want.size()) << shape.levels << " × " << shape.name_bytes;
    EXPECT_TRUE(ends.folders == want) << "in another order: " << shape.levels << " levels";
  }
}

// The command prints the deepest folder's whole path, however long, with its gap.
TEST(DeepTree, TheCommandShowsAFolderPastTheLongestPath) {
  const test::TempFolder root;
  const DeepChain chain(root.path(), 40, std::string(200, 'd'), {"f1", "f3"});
  ASSERT_TRUE(chain.made());
  const std::string deepest = chain.folder(40);
  ASSERT_GT(deepest.size(), std::size_t{PATH_MAX});
  const DescriptorLimit limit(32);
  ASSERT_TRUE(limit.set());
  PosixStrings system;
  EXPECT_EQ(run_qvn_check({"-r", root.str()}, system), 1) << system.err.text.substr(0, 200);
  EXPECT_EQ(system.out.text, deepest + ":\n2\n");
  EXPECT_EQ(system.err.text, "");
}

}  // namespace
}  // namespace qvn::cli
