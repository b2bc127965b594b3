#include "platform/posix/folder_places.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace qvn {

namespace {

constexpr std::size_t kFewestOpen = 4;
constexpr std::size_t kMostOpen = 64;

}  // namespace

struct FolderPlaces::Cache {
  explicit Cache(std::size_t most) : most_open(std::max(most, std::size_t{1})) {}
  std::mutex mutex;
  std::size_t most_open;
  std::size_t open = 0;
  // Open and in no lease, the least recently used first: linked through the places themselves,
  // since a lease gives its place back in a destructor, where nothing may be allocated.
  Place* oldest_idle = nullptr;
  Place* newest_idle = nullptr;

  void close_idle_past_the_bound();
  // The place open, in a lease; opened from the nearest place above it that is open.
  [[nodiscard]] FsStatus lease(Place& target);
  void take(Place& place);
  void give_back(Place& place);
  void forget(Place& place);
  void make_idle(Place& place);
  void unidle(Place& place);
};

class FolderPlaces::Place final : public FolderPlace {
 public:
  Place(std::shared_ptr<Cache> owner, std::shared_ptr<Place> up, std::string folder_name)
      : cache(std::move(owner)), parent(std::move(up)), name(std::move(folder_name)) {}
  ~Place() override {
    {
      const std::lock_guard lock(cache->mutex);
      cache->forget(*this);
    }
    // The last hold on a deep chain ends it link by link: a recursion would run out of stack.
    std::shared_ptr<Place> up = std::move(parent);
    while (up && up.use_count() == 1) up = std::move(up->parent);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  std::shared_ptr<Cache> cache;
  std::shared_ptr<Place> parent;  // none for the walk's first folder, whose name is its path
  std::string name;
  // The rest under the cache's mutex.
  int fd = -1;
  std::size_t leases = 0;
  bool known = false;  // whether dev and ino were read, when the descriptor was last closed
  dev_t dev = 0;
  ino_t ino = 0;
  Place* older_idle = nullptr;
  Place* newer_idle = nullptr;
};

namespace {

bool is(const FolderPlaces::Place& place, int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == place.dev && st.st_ino == place.ino;
}

}  // namespace

void FolderPlaces::Cache::close_idle_past_the_bound() {
  while (open > most_open && oldest_idle != nullptr) {
    Place& victim = *oldest_idle;
    unidle(victim);
    struct stat st {};
    // One whose identity cannot be read is trusted to be itself, as a walk by paths trusts.
    victim.known = ::fstat(victim.fd, &st) == 0;
    victim.dev = st.st_dev;
    victim.ino = st.st_ino;
    ::close(victim.fd);
    victim.fd = -1;
    --open;
  }
}

void FolderPlaces::Cache::make_idle(Place& place) {
  place.older_idle = newest_idle;
  place.newer_idle = nullptr;
  (newest_idle != nullptr ? newest_idle->newer_idle : oldest_idle) = &place;
  newest_idle = &place;
}

void FolderPlaces::Cache::unidle(Place& place) {
  (place.older_idle != nullptr ? place.older_idle->newer_idle : oldest_idle) = place.newer_idle;
  (place.newer_idle != nullptr ? place.newer_idle->older_idle : newest_idle) = place.older_idle;
  place.older_idle = nullptr;
  place.newer_idle = nullptr;
}

void FolderPlaces::Cache::take(Place& place) {
  if (place.leases++ == 0) unidle(place);
}

void FolderPlaces::Cache::give_back(Place& place) {
  if (--place.leases > 0) return;
  make_idle(place);
  close_idle_past_the_bound();
}

FsStatus FolderPlaces::Cache::lease(Place& target) {
  if (target.fd >= 0) {
    take(target);
    return {};
  }
  std::vector<Place*> closed;  // from the target up to the nearest place still open
  for (Place* at = &target; at != nullptr && at->fd < 0; at = at->parent.get()) {
    closed.push_back(at);
  }
  // Each on the way is opened from the one above it, held only while it serves so.
  Place* held = closed.back()->parent.get();
  if (held != nullptr) take(*held);
  std::reverse(closed.begin(), closed.end());
  for (Place* const place : closed) {
    Place& p = *place;
    const int fd = held != nullptr ? ::openat(held->fd, p.name.c_str(),
                                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                   : ::open(p.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = fd < 0 ? errno : p.known && !is(p, fd) ? ENOENT : 0;
    if (error != 0 && fd >= 0) ::close(fd);  // another folder has taken its name
    if (error == 0) {
      p.fd = fd;
      p.leases = 1;
      ++open;
    }
    if (held != nullptr) give_back(*held);
    if (error != 0) return status_from_errno(error);
    held = &p;
  }
  return {};
}

void FolderPlaces::Cache::forget(Place& place) {
  if (place.fd < 0) return;
  if (place.leases == 0) unidle(place);
  ::close(place.fd);
  --open;
}

FolderPlaces::Lease::~Lease() {
  if (place_ == nullptr) return;
  const std::lock_guard lock(cache_->mutex);
  cache_->give_back(*place_);
}

int FolderPlaces::Lease::fd() const {
  return place_->fd;
}

FolderPlaces::FolderPlaces(std::size_t most_open) : cache_(std::make_shared<Cache>(most_open)) {}

std::size_t FolderPlaces::most_open_for_this_process() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kFewestOpen;
  return static_cast<std::size_t>(std::clamp<rlim_t>(limit.rlim_cur / 4, kFewestOpen, kMostOpen));
}

std::shared_ptr<FolderPlace> FolderPlaces::root(const std::filesystem::path& folder) {
  return std::make_shared<Place>(cache_, nullptr, folder.native());
}

std::shared_ptr<FolderPlace> FolderPlaces::sub(const std::shared_ptr<FolderPlace>& parent,
                                               NativeName name) {
  return std::make_shared<Place>(cache_, std::static_pointer_cast<Place>(parent),
                                 std::string(name));
}

FsStatus FolderPlaces::open(FolderPlace& place, Lease& lease) {
  auto& p = static_cast<Place&>(place);
  const std::lock_guard lock(cache_->mutex);
  if (FsStatus s = cache_->lease(p); !s.ok()) return s;
  lease.cache_ = cache_;
  lease.place_ = &p;
  return {};
}

}  // namespace qvn
