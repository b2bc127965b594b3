#include "platform/posix/folder_places.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

bool same_folder(int fd, const fs::path& folder) {
  struct stat by_fd {};
  struct stat by_path {};
  return ::fstat(fd, &by_fd) == 0 && ::stat(folder.c_str(), &by_path) == 0 &&
         by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

// A chain of folders, each with a sibling, leased as a walk leases them (parent before child,
// each sibling after the chain below its parent): every lease is the right folder, and no more
// than the bound stay open beside the one in hand.
TEST(FolderPlaces, FewDescriptorsStayOpenAndEachLeaseIsItsFolder) {
  constexpr std::size_t kLevels = 30;
  const std::size_t bounds[] = {1, 3, 64};
  for (const std::size_t bound : bounds) {
    const test::TempFolder root;
    FolderPlaces places(bound);
    std::vector<std::shared_ptr<FolderPlace>> chain{places.root(root.path())};
    std::vector<std::shared_ptr<FolderPlace>> siblings;
    std::vector<fs::path> chain_paths{root.path()};
    std::vector<fs::path> sibling_paths;
    for (std::size_t i = 0; i < kLevels; ++i) {
      fs::create_directory(chain_paths.back() / "c");
      fs::create_directory(chain_paths.back() / "s");
      siblings.push_back(places.sub(chain.back(), "s"));
      sibling_paths.push_back(chain_paths.back() / "s");
      chain.push_back(places.sub(chain.back(), "c"));
      chain_paths.push_back(chain_paths.back() / "c");
    }
    const std::size_t before = open_descriptors();
    std::size_t most_open = 0;
    const auto lease = [&](FolderPlace& place, const fs::path& path) {
      FolderPlaces::Lease held;
      ASSERT_TRUE(places.open(place, held).ok()) << path;
      EXPECT_TRUE(same_folder(held.fd(), path)) << path;
      most_open = std::max(most_open, open_descriptors() - before);
    };
    for (std::size_t i = 0; i < chain.size(); ++i) lease(*chain[i], chain_paths[i]);
    for (std::size_t i = siblings.size(); i-- > 0;) lease(*siblings[i], sibling_paths[i]);
    EXPECT_LE(most_open, bound + 1) << "bound " << bound;
  }
}

// A folder closed to make room, and replaced meanwhile by another of its name, is not taken
// for itself when its sub-folder is opened from it again.
TEST(FolderPlaces, AFolderReplacedWhileClosedIsGone) {
  const test::TempFolder root;
  fs::create_directories(root.path() / "a" / "b");
  fs::create_directory(root.path() / "x");
  FolderPlaces places(1);
  const std::shared_ptr<FolderPlace> top = places.root(root.path());
  const std::shared_ptr<FolderPlace> a = places.sub(top, "a");
  const std::shared_ptr<FolderPlace> b = places.sub(a, "b");
  const std::shared_ptr<FolderPlace> x = places.sub(top, "x");
  for (FolderPlace* place : {a.get(), x.get()}) {
    FolderPlaces::Lease held;
    ASSERT_TRUE(places.open(*place, held).ok());
  }
  fs::rename(root.path() / "a", root.path() / "a.old");
  fs::create_directories(root.path() / "a" / "b");
  FolderPlaces::Lease held;
  EXPECT_EQ(places.open(*b, held).code, FsCode::not_found);
}

}  // namespace
}  // namespace qvn
