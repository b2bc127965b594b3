// Buffers of listing records passed from the threads that read them to the one thread that takes
// them, a few at a time, so that memory stays the same however large the folder is. POSIX only
// in that it serves the POSIX listing; it needs nothing but the standard library.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qvn {

class BatchQueue {
 public:
  struct Batch {
    char* buffer = nullptr;
    std::size_t bytes = 0;
    std::size_t producer = 0;  // which one filled it, from 0
    bool doubtful = false;  // for the taker: a record whose producer cannot tell if it is its own
  };

  // `buffers` buffers of `bytes_each` bytes, filled by `producers` threads.
  BatchQueue(std::size_t buffers, std::size_t bytes_each, std::size_t producers);

  std::size_t bytes_each() const { return bytes_each_; }
  // A buffer to fill, waiting for one to come back if need be; none once cancelled.
  char* free_buffer();
  // Passes a filled buffer on; one that holds nothing goes straight back. A producer's first
  // waits until the producer before it has handed its first or is done, so that the taker meets
  // that one's first before anything of this one's.
  void hand(Batch batch);
  void producer_done(std::size_t producer);
  // The next filled buffer, each producer's in the order handed; none once every producer is
  // done and every buffer has been taken.
  std::optional<Batch> next();
  void give_back(char* buffer);
  // Wakes every producer waiting for a buffer and gives none any more.
  void cancel();

 private:
  std::size_t bytes_each_;
  std::vector<std::unique_ptr<char[]>> storage_;  // NOLINT(*-avoid-c-arrays): raw record bytes
  std::mutex mutex_;
  std::condition_variable freed_;
  std::condition_variable filled_;
  std::condition_variable opened_;
  std::vector<char*> free_;
  std::deque<Batch> ready_;
  std::vector<bool> handed_;  // each producer's: its first handed, or done
  std::size_t producers_;
  bool cancelled_ = false;
};

}  // namespace qvn
