#include "platform/win32/win32_listing.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace qvn {
namespace {

constexpr DWORD kIdleMs = 10;
constexpr std::size_t kBatch = 512;  // names moved across at once

// What the reading thread has found and not yet handed on.
class Pending {
 public:
  Pending() : ready_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() { CloseHandle(ready_); }

  void add(std::vector<ListedEntry>& names) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (ListedEntry& n : names) names_.push_back(std::move(n));
    }
    names.clear();
    SetEvent(ready_);
  }
  void finish(FsStatus status) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      status_ = std::move(status);
      done_ = true;
    }
    SetEvent(ready_);
  }
  // Swaps what is waiting into `out`; true once the listing has ended and nothing else follows.
  bool take(std::vector<ListedEntry>& out) {
    const std::lock_guard<std::mutex> lock(mutex_);
    out.swap(names_);
    return done_;
  }
  // Waits for names, a message for this thread, or the idle interval; true for names.
  bool wait() const {
    return MsgWaitForMultipleObjects(1, &ready_, FALSE, kIdleMs, QS_ALLINPUT) == WAIT_OBJECT_0;
  }
  FsStatus status() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  void stop() { stop_ = true; }
  bool stopped() const { return stop_; }

 private:
  HANDLE ready_;
  std::mutex mutex_;
  std::vector<ListedEntry> names_;
  bool done_ = false;
  FsStatus status_;
  std::atomic<bool> stop_{false};
};

struct Stopped {};

}  // namespace

FsStatus list_while_serving(Lister list, const std::function<void(const FolderEntry& entry)>& visit,
                            const std::function<void()>& idle) {
  // The reader owns what it uses: a caller that leaves by an exception (the main window closed
  // while the system still reads) does not wait for it, and it ends on its own.
  auto pending = std::make_shared<Pending>();
  std::thread reader([pending, list = std::move(list)] {
    std::vector<ListedEntry> batch;
    FsStatus status;
    try {
      status = list([&](ListedEntry entry) {
        if (pending->stopped()) throw Stopped{};
        batch.push_back(std::move(entry));
        if (batch.size() == kBatch) pending->add(batch);
      });
    } catch (const Stopped&) {
      status = FsStatus{FsCode::other, "stopped"};
    } catch (const std::bad_alloc&) {
      // Nothing may leave a thread; the listing ends as out of memory.
      status = FsStatus{FsCode::out_of_memory, "out of memory"};
    }
    pending->add(batch);
    pending->finish(std::move(status));
  });
  struct Leave {
    std::thread& reader;
    Pending& pending;
    ~Leave() {
      if (!reader.joinable()) return;
      pending.stop();
      reader.detach();
    }
  } const leave{reader, *pending};
  std::vector<ListedEntry> names;
  for (;;) {
    const bool done = pending->take(names);
    for (const ListedEntry& n : names) visit(FolderEntry{n.native, n.is_folder});
    names.clear();
    if (done) break;
    if (!pending->wait()) idle();
  }
  reader.join();
  return pending->status();
}

}  // namespace qvn
