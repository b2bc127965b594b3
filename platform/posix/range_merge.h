// Where the records of a folder read in hash ranges meet, on the taker's thread: every entry
// handed on once, though a range's first entry may belong to the next range, and may be gone by
// the time anyone could look again. Needs nothing but the standard library and the batches.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/posix/batch_queue.h"
#include "platform/posix/hash_ranges.h"

namespace qvn {

// A range's first record tells where the entry after it lies, not where it lies itself: where
// that is past the range's end, the range hands it alone as doubtful. The next range gives it
// too exactly when it reads a record of that name before its records pass the bound, since a
// name fixes its hash; so the doubt is held until the next range's records say.
class RangeMerge {
 public:
  RangeMerge(std::size_t ranges, const TakeRecords& take);

  // One batch, as BatchQueue gives them: each range's in the order read, and a range's first
  // after its predecessor's first.
  void add(const BatchQueue::Batch& batch);
  // Hands on the doubtful records that no later range gave, once every range has ended.
  void finish();

 private:
  void weigh(const BatchQueue::Batch& batch);
  void release(std::size_t range);

  const TakeRecords& take_;
  std::vector<std::optional<dirent64>> doubts_;  // each range's first record, while in doubt
};

}  // namespace qvn
