// How many threads may read folders at once: for one large folder, and for the folders of a
// tree. Linux only (the processor set a process may run on).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvn {

struct ReaderPlan {
  // Threads reading at once; 1 reads everything on the caller's thread.
  std::size_t most = 1;
  // A folder's size in bytes for each of its readers: a small folder takes one, whose cost the
  // threads would not repay.
  std::uint64_t folder_bytes_each = std::uint64_t{256} * 1024;

  // As many as the processors the process may run on, or fewer where QVN_READERS says so
  // (QVN_READERS=1 reads as a single thread does, for measuring against).
  static ReaderPlan for_this_process();

  // The readers for one folder of `folder_bytes`.
  std::size_t readers_for(std::uint64_t folder_bytes) const;
};

}  // namespace qvn
