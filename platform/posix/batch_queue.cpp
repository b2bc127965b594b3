/*
 * Circulates a fixed set of buffers between several producers and one taker, under one mutex. A
 * buffer goes from the free list to a producer, through hand() into the ready queue, out by next()
 * and home by give_back(). Every producer must end with producer_done(), even after cancel(),
 * because next() otherwise keeps waiting once the queue is empty.
 */
#include "platform/posix/batch_queue.h"

namespace qvn {

BatchQueue::BatchQueue(std::size_t buffers, std::size_t bytes_each, std::size_t producers)
    : bytes_each_(bytes_each), handed_(producers), producers_(producers) {
  storage_.reserve(buffers);
  free_.reserve(buffers);
  for (std::size_t i = 0; i < buffers; ++i) {
    storage_.push_back(std::make_unique_for_overwrite<char[]>(bytes_each));  // NOLINT(*-c-arrays)
    free_.push_back(storage_.back().get());
  }
}

char* BatchQueue::free_buffer() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return cancelled_ || !free_.empty(); });
  if (cancelled_) return nullptr;
  char* buffer = free_.back();
  free_.pop_back();
  return buffer;
}

void BatchQueue::hand(Batch batch) {
  bool first = false;
  {
    std::unique_lock lock(mutex_);
    first = !handed_[batch.producer];
    if (first) {
      opened_.wait(
          lock, [&] { return cancelled_ || batch.producer == 0 || handed_[batch.producer - 1]; });
      // Set under the same lock as the push below, so the next producer's first batch cannot slip
      // in between.
      handed_[batch.producer] = true;
    }
    if (batch.bytes != 0) ready_.push_back(batch);
  }
  if (first) opened_.notify_all();
  if (batch.bytes == 0) {
    give_back(batch.buffer);
  } else {
    filled_.notify_one();
  }
}

void BatchQueue::producer_done(std::size_t producer) {
  {
    const std::lock_guard lock(mutex_);
    // A producer that never handed anything must not hold up the one after it.
    handed_[producer] = true;
    --producers_;
  }
  opened_.notify_all();
  filled_.notify_one();
}

std::optional<BatchQueue::Batch> BatchQueue::next() {
  std::unique_lock lock(mutex_);
  // Cancelling does not end this wait, and batches already handed still come out.
  filled_.wait(lock, [&] { return !ready_.empty() || producers_ == 0; });
  if (ready_.empty()) return std::nullopt;
  const Batch batch = ready_.front();
  ready_.pop_front();
  return batch;
}

void BatchQueue::give_back(char* buffer) {
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(buffer);
  }
  freed_.notify_one();
}

void BatchQueue::cancel() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  freed_.notify_all();
  opened_.notify_all();
}

}  // namespace qvn
