// The folders of a walk opened as fts opens them, each from its parent's descriptor by its name,
// so that no path longer than the system's limit is ever opened; only a bounded number of
// descriptors stays open. Needs POSIX only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/file_system.h"

namespace qvn {

class FolderPlaces {
 public:
  struct Cache;
  class Place;

  // The folder of a place, open while the lease lives, and kept from being closed meanwhile.
  class Lease {
   public:
    Lease() = default;
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    int fd() const;

   private:
    friend class FolderPlaces;
    std::shared_ptr<Cache> cache_;
    Place* place_ = nullptr;
  };

  // At most `most_open` descriptors stay open between listings; past that the least recently
  // used is closed, and opened again from the nearest folder above it that is still open.
  explicit FolderPlaces(std::size_t most_open);
  // A quarter of the descriptors the process may open, at most 64: a walk's other files, its
  // threads' listings and the caller's own descriptors keep the rest.
  static std::size_t most_open_for_this_process();

  std::shared_ptr<FolderPlace> root(const std::filesystem::path& folder);
  std::shared_ptr<FolderPlace> sub(const std::shared_ptr<FolderPlace>& parent, NativeName name);
  // `place` must come from root() or sub(). A folder opened again must be the one it was (its
  // device and inode), or it is taken as gone.
  [[nodiscard]] FsStatus open(FolderPlace& place, Lease& lease);

 private:
  std::shared_ptr<Cache> cache_;
};

}  // namespace qvn
