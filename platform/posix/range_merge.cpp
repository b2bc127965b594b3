#include "platform/posix/range_merge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qvn {
namespace {

const dirent64* record_at(const char* bytes, std::size_t at) {
  return reinterpret_cast<const dirent64*>(bytes + at);
}

std::uint64_t next_position(const dirent64& record) {
  return static_cast<std::uint64_t>(record.d_off);
}

}  // namespace

RangeMerge::RangeMerge(std::size_t ranges, const TakeRecords& take)
    : take_(take), doubts_(ranges) {}

void RangeMerge::add(const BatchQueue::Batch& batch) {
  if (batch.producer > 0 && doubts_[batch.producer - 1]) weigh(batch);
  if (!batch.doubtful) {
    take_(batch.buffer, batch.bytes);
    return;
  }
  // Copied, as its buffer goes back to be filled again; a record is never longer than a dirent64.
  const dirent64* record = record_at(batch.buffer, 0);
  dirent64& doubt = doubts_[batch.producer].emplace();
  std::memcpy(&doubt, record, std::min<std::size_t>(record->d_reclen, sizeof doubt));
}

void RangeMerge::finish() {
  for (std::size_t range = 0; range < doubts_.size(); ++range) {
    if (doubts_[range]) release(range);
  }
}

// Each record of this range up to the doubt's bound may be the doubtful entry: the first one,
// whose own position nobody knows, and each after one that tells a position within the bound.
void RangeMerge::weigh(const BatchQueue::Batch& batch) {
  const std::size_t before = batch.producer - 1;
  const dirent64& doubt = *doubts_[before];
  const std::uint64_t bound = next_position(doubt);
  for (std::size_t at = 0; at < batch.bytes;) {
    const dirent64* record = record_at(batch.buffer, at);
    if (std::strcmp(record->d_name, doubt.d_name) == 0) {
      doubts_[before].reset();  // this range gives it
      return;
    }
    if (next_position(*record) > bound) {
      release(before);
      return;
    }
    at += record->d_reclen;
  }
}

void RangeMerge::release(std::size_t range) {
  const dirent64& record = *doubts_[range];
  take_(reinterpret_cast<const char*>(&record), record.d_reclen);
  doubts_[range].reset();
}

}  // namespace qvn
