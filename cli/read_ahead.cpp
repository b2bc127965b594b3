#include "cli/read_ahead.h"

#include <algorithm>
#include <system_error>

namespace qvn::cli {
namespace {

// A folder with more entries than this is left for the walk to read as it goes, so that what is
// kept ahead stays small however large a folder is.
constexpr std::size_t kMostKept = 16384;
// Past this many threads, a walk of small folders gains nothing (measured on 16 processors): they
// wait on one another, for the walk's lock and for the kernel's.
constexpr std::size_t kMostThreads = 6;
// Folders read ahead and not yet taken, for each thread.
constexpr std::size_t kHeldEach = 4;

// Thrown out of a listing to end it once it is too large to keep.
struct TooLarge {};

// Paths compare part by part, each by its bytes: the order of a walk that takes parents before
// their children and siblings in the order of their native names.
bool later_in_walk(const std::shared_ptr<WalkFolder>& a, const std::shared_ptr<WalkFolder>& b) {
  return a->path > b->path;
}

}  // namespace

bool is_dots(NativeName native) {
  return native.size() <= 2 &&
         native.find_first_not_of(NativeName::value_type{'.'}) == NativeName::npos;
}

std::vector<std::shared_ptr<WalkFolder>> sub_folders(FileSystem& fs, const WalkFolder& folder,
                                                     const std::vector<KeptEntry>& entries) {
  std::vector<const KeptEntry*> subs;
  for (const KeptEntry& e : entries) {
    if (!is_dots(e.native) && (e.is_folder || !e.type_error.ok())) subs.push_back(&e);
  }
  std::sort(subs.begin(), subs.end(),
            [](const KeptEntry* a, const KeptEntry* b) { return a->native < b->native; });
  std::vector<std::shared_ptr<WalkFolder>> children;
  children.reserve(subs.size());
  for (const KeptEntry* e : subs) {
    auto child = std::make_shared<WalkFolder>();
    child->path = folder.path / e->native;
    child->place = fs.sub_place(folder.place, e->native);
    child->type_error = e->type_error;
    children.push_back(std::move(child));
  }
  return children;
}

ReadAhead::ReadAhead(FileSystem& fs, TreeVisitor& visitor, std::size_t threads)
    : fs_(fs), visitor_(visitor) {
  const std::size_t count = std::min(threads, kMostThreads);
  most_held_ = count * kHeldEach;
  threads_.reserve(count);
  try {
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // Fewer threads, or none: the walk reads what they do not.
  } catch (...) {
    stop();  // those started wait for folders that nobody will offer
    throw;
  }
}

ReadAhead::~ReadAhead() {
  stop();
}

void ReadAhead::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  to_serve_.notify_all();
  threads_.clear();  // joins
}

void ReadAhead::offer(const std::vector<std::shared_ptr<WalkFolder>>& folders) {
  if (threads_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    push(folders);
  }
  to_serve_.notify_all();
}

void ReadAhead::push(const std::vector<std::shared_ptr<WalkFolder>>& folders) {
  for (const std::shared_ptr<WalkFolder>& folder : folders) {
    if (!folder->type_error.ok()) continue;
    to_read_.push_back(folder);
    std::push_heap(to_read_.begin(), to_read_.end(), later_in_walk);
  }
}

bool ReadAhead::wait_for(WalkFolder& folder) {
  std::unique_lock lock(mutex_);
  if (folder.state == WalkFolder::State::waiting) folder.state = WalkFolder::State::left;
  read_.wait(lock, [&] { return folder.state != WalkFolder::State::reading; });
  return folder.state == WalkFolder::State::left;
}

void ReadAhead::taken() {
  {
    const std::lock_guard lock(mutex_);
    --held_;
  }
  to_serve_.notify_one();
}

void ReadAhead::serve() {
  for (;;) {
    std::shared_ptr<WalkFolder> folder;
    {
      std::unique_lock lock(mutex_);
      to_serve_.wait(lock, [&] { return stopping_ || (!to_read_.empty() && held_ < most_held_); });
      if (stopping_) return;
      std::pop_heap(to_read_.begin(), to_read_.end(), later_in_walk);
      folder = std::move(to_read_.back());
      to_read_.pop_back();
      if (folder->state != WalkFolder::State::waiting) continue;
      folder->state = WalkFolder::State::reading;
      ++held_;
    }
    read(*folder);
  }
}

void ReadAhead::read(WalkFolder& folder) {
  bool kept = true;
  try {
    folder.work = visitor_.work_for();
    folder.listing = fs_.list_place(*folder.place, folder.path, [&](const FolderEntry& e) {
      if (folder.work) {
        folder.work->entry(e);
        if (!e.is_folder && e.type_error == nullptr) return;
      }
      if (folder.entries.size() == kMostKept) throw TooLarge{};
      folder.entries.push_back(KeptEntry::of(e));
    });
    if (folder.work) folder.work->end(folder.listing);
    folder.children = sub_folders(fs_, folder, folder.entries);
  } catch (const TooLarge&) {
    kept = false;
  } catch (...) {
    folder.error = std::current_exception();
  }
  if (!kept) {
    folder.entries = {};
    folder.work = nullptr;
    folder.listing = {};
  }
  // The walk may take the folder the moment it is marked read: nothing of it is touched after.
  bool more_to_serve = !kept;
  {
    const std::lock_guard lock(mutex_);
    more_to_serve = more_to_serve || !folder.children.empty();
    push(folder.children);
    folder.state = kept ? WalkFolder::State::read : WalkFolder::State::left;
    if (!kept) --held_;
  }
  read_.notify_one();  // the walk alone waits for a read
  if (more_to_serve) to_serve_.notify_all();
}

}  // namespace qvn::cli
