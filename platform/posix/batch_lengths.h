// The lengths of the regular files in one read of a folder (a getdents64 buffer), looked up at
// the first asking, on several threads at once: a stat is a system call, and a million of them
// one after another take longer than the listing itself. Needs POSIX only.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace qvn {

class BatchLengths {
 public:
  explicit BatchLengths(int folder_fd) : folder_fd_(folder_fd) {}
  // The next read's entries, `got` bytes of them.
  void start(const char* entries, ssize_t got);
  // The length of the regular file at `offset` of the read; none for anything else, or where it
  // cannot be looked up. The first asking looks up the entries from there to the read's end.
  std::optional<std::uint64_t> length_at(ssize_t offset);
  // Whether any read was asked for a length: the listing then reads in larger pieces.
  bool asked() const { return asked_; }
  // The first look-up that failed for another reason than the entry's going away: a length
  // unknown cannot be told from an empty file's, so the listing fails with it.
  FsStatus failure() const;

 private:
  void look_up_from(ssize_t offset);

  int folder_fd_;
  const char* entries_ = nullptr;
  ssize_t got_ = 0;
  bool looked_up_ = false;
  bool asked_ = false;
  std::atomic<int> failed_{0};  // the errno of that look-up, set by the look-ups' threads
  // The regular files (or entries of no known type) from the first asked, by offset.
  std::vector<std::pair<ssize_t, std::optional<std::uint64_t>>> lengths_;
};

}  // namespace qvn
