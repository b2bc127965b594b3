/*
 * Turns kernel events on watched folders into FolderChange records, and pending end signals into a
 * wait result. make_inotify_watch() blocks the signals and opens both descriptors; watch() then
 * maps each inotify watch descriptor to its folder. wait() polls both descriptors and passes
 * readable events through read_changes() to take(), which uses that map to put a path to each
 * event. The signal mask belongs to the thread that made the watch, so the watch must be dropped
 * on that thread too.
 */
#include "platform/posix/inotify_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unordered_map>

#include "platform/posix/posix_file_system.h"

namespace qvn {
namespace {

constexpr std::array<int, 3> kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// A name moved in counts as it appearing (a renderer's temporary renamed to the frame's name),
// a file closed after writing too, a name moved out as it going; the folder itself going ends
// its watch.
constexpr std::uint32_t kWatched = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                   IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                   IN_EXCL_UNLINK;

// An entry made complete: a folder, a link or a device, or a second name of a file (link(2));
// a file just created is still being written until it is closed.
bool complete_when_made(const std::filesystem::path& entry) {
  // lstat judges a symbolic link itself, so a link to a half-written file still counts as
  // complete.
  struct stat st {};
  if (::lstat(entry.c_str(), &st) != 0) return false;  // gone already, which is told next
  return !S_ISREG(st.st_mode) || st.st_nlink > 1;
}

// Sole owner of a descriptor: with copying deleted there is no move either, so it is closed once.
// A negative value owns nothing.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class InotifyWatch final : public FolderWatch {
 public:
  InotifyWatch(int inotify, int signals, const sigset_t& old_mask)
      : inotify_(inotify), signals_(signals), old_mask_(old_mask) {}
  InotifyWatch(const InotifyWatch&) = delete;
  InotifyWatch& operator=(const InotifyWatch&) = delete;
  // Runs before the descriptors close. An end signal still pending and unread is delivered as soon
  // as the old mask is back.
  ~InotifyWatch() override { ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr); }

  FsStatus watch(const std::filesystem::path& folder) override {
    const int wd = ::inotify_add_watch(inotify_.get(), folder.c_str(), kWatched);
    if (wd < 0) return status_from_errno(errno);
    // inotify gives the same descriptor for a folder already watched, so watching it again under
    // another path replaces the path reported.
    folders_[wd] = folder;
    return {};
  }

  void forget(const std::filesystem::path& folder) override {
    // The map is keyed by descriptor, so the path is searched for, and must equal the one given to
    // watch(). An unknown path changes nothing.
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (it->second != folder) continue;
      ::inotify_rm_watch(inotify_.get(), it->first);
      folders_.erase(it);
      return;
    }
  }

  WatchWait wait(std::optional<std::chrono::milliseconds> timeout,
                 std::vector<FolderChange>& changes, FsStatus& error) override {
    std::array<pollfd, 2> fds{{{inotify_.get(), POLLIN, 0}, {signals_.get(), POLLIN, 0}}};
    // No timeout becomes -1, which waits without limit; a negative one, say -5, becomes 0 and only
    // looks once.
    const int ms = timeout ? static_cast<int>(std::max<std::int64_t>(timeout->count(), 0)) : -1;
    const int ready = ::poll(fds.data(), fds.size(), ms);
    if (ready < 0 && errno == EINTR) return WatchWait::changes;  // nothing yet; the caller waits on
    if (ready < 0) return fail(error);
    if (ready == 0) return WatchWait::timed_out;
    // Signals go first; changes that are ready at the same moment stay queued in inotify for the
    // next call.
    if ((fds[1].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      // Reading consumes the signal, so restoring the mask later does not deliver it again.
      if (::read(signals_.get(), &info, sizeof info) < 0) return fail(error);
      return WatchWait::interrupted;
    }
    return read_changes(changes, error);
  }

 private:
  static WatchWait fail(FsStatus& error) {
    error = status_from_errno(errno);
    return WatchWait::failed;
  }

  WatchWait read_changes(std::vector<FolderChange>& changes, FsStatus& error) {
    alignas(inotify_event) std::array<char, std::size_t{256} * 1024> buffer;
    const ssize_t got = ::read(inotify_.get(), buffer.data(), buffer.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return WatchWait::changes;
    if (got < 0) return fail(error);
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      inotify_event event{};
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      // `len` counts the name's terminator and padding: "a.png" is padded to 16 bytes, so with the
      // 16-byte header the next event starts 32 further on.
      at += sizeof event + event.len;
      take(event, event.len == 0 ? "" : name, changes);
    }
    return WatchWait::changes;
  }

  void take(const inotify_event& event, const char* name, std::vector<FolderChange>& changes) {
    // An overflow event carries descriptor -1, so it must be handled before the lookup below,
    // which would drop it.
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      changes.push_back({FolderChange::Kind::lost_track, {}, {}, false});
      return;
    }
    // The kernel sends this once a watch has ended; after forget() the entry is already gone and
    // the erase does nothing.
    if ((event.mask & IN_IGNORED) != 0) {
      folders_.erase(event.wd);
      return;
    }
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end()) return;  // forgotten, its last changes still queued
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
      changes.push_back({FolderChange::Kind::gone, folder->second, {}, true});
      return;
    }
    // A new regular file with one link gives neither `made` nor `went` and is dropped here; its
    // IN_CLOSE_WRITE reports it later.
    const bool made = (event.mask & IN_CREATE) != 0 &&
                      ((event.mask & IN_ISDIR) != 0 || complete_when_made(folder->second / name));
    const bool appeared = made || (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
    const bool went = (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
    if (!appeared && !went) return;
    changes.push_back({appeared ? FolderChange::Kind::appeared : FolderChange::Kind::went,
                       folder->second, name, (event.mask & IN_ISDIR) != 0});
  }

  Fd inotify_;
  Fd signals_;
  sigset_t old_mask_;
  std::unordered_map<int, std::filesystem::path> folders_;  // by watch descriptor
};

}  // namespace

std::unique_ptr<FolderWatch> make_inotify_watch(FsStatus& error) {
  const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) {
    error = status_from_errno(errno);
    return nullptr;
  }
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : kEndingSignals) sigaddset(&ending, s);
  sigset_t old_mask;
  ::pthread_sigmask(SIG_BLOCK, &ending, &old_mask);
  // The signals are blocked before this, since a signalfd does not stop an unblocked signal from
  // taking its usual action.
  const int signals = ::signalfd(-1, &ending, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signals < 0) {
    // errno is read before the clean-up calls, which could overwrite it.
    error = status_from_errno(errno);
    ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    ::close(inotify);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(inotify, signals, old_mask);
}

}  // namespace qvn
