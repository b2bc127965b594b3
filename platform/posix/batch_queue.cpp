#include "platform/posix/batch_queue.h"

namespace qvn {

BatchQueue::BatchQueue(std::size_t buffers, std::size_t bytes_each, std::size_t producers)
    : bytes_each_(bytes_each), producers_(producers) {
  storage_.reserve(buffers);
  free_.reserve(buffers);
  ready_.reserve(buffers);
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
  if (batch.bytes == 0) {
    give_back(batch.buffer);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    ready_.push_back(batch);
  }
  filled_.notify_one();
}

void BatchQueue::producer_done() {
  {
    const std::lock_guard lock(mutex_);
    --producers_;
  }
  filled_.notify_one();
}

std::optional<BatchQueue::Batch> BatchQueue::next() {
  std::unique_lock lock(mutex_);
  filled_.wait(lock, [&] { return !ready_.empty() || producers_ == 0; });
  if (ready_.empty()) return std::nullopt;
  const Batch batch = ready_.back();
  ready_.pop_back();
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
}

}  // namespace qvn
