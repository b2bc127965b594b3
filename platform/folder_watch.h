// Being told by the kernel what comes and goes in folders, so that a render can be followed as
// it is written without listing it again and again. No platform header may leak through here.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file_system.h"

namespace qvn {

// One entry appearing or going in a watched folder; a rename is the old name going and the new
// one appearing, even within the folder. A file appears once it is complete: renamed into
// place, or closed by the program that wrote it, not while that program still writes it.
struct FolderChange {
  enum class Kind {
    appeared,
    went,
    // The system dropped changes it could not hold: what the folders hold must be listed again.
    lost_track,
    // The folder given to watch() itself went, deleted or renamed away; `name` is empty.
    gone,
  };
  Kind kind = Kind::appeared;
  std::filesystem::path folder;  // as it was given to watch(); empty for lost_track
  std::filesystem::path name;    // the entry's name alone
  bool is_folder = false;
};

enum class [[nodiscard]] WatchWait{changes, timed_out, interrupted, failed};

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // From here on the changes of `folder` are kept until wait() hands them over, so a listing
  // made afterwards misses nothing.
  virtual FsStatus watch(const std::filesystem::path& folder) = 0;
  // No more changes of `folder` (one that went away); its pending ones may still come.
  virtual void forget(const std::filesystem::path& folder) = 0;
  // Appends the changes the system has told since the last call, waiting for at least one until
  // `timeout` has passed (with none, as long as it takes) or the user interrupts (Ctrl+C, or on
  // POSIX SIGINT, SIGTERM or SIGHUP); `error` says why on failed.
  virtual WatchWait wait(std::optional<std::chrono::milliseconds> timeout,
                         std::vector<FolderChange>& changes, FsStatus& error) = 0;
};

}  // namespace qvn
