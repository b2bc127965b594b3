#include "platform/win32/win32_watch.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "platform/win32/win32_file_system.h"

namespace qvn {
namespace {

// The key of the packet that Ctrl+C posts; a folder's key is its record's address.
constexpr ULONG_PTR kInterrupted = 1;

std::atomic<HANDLE> g_port{nullptr};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const HANDLE port = g_port.load();
  return port != nullptr && PostQueuedCompletionStatus(port, 0, kInterrupted, nullptr);
}

// How often files still held by their writer are tried again, where the system tells nothing of
// a handle being closed.
constexpr DWORD kPendingRetryMs = 50;

enum class Hold { free, held, gone };

// Whether a program holds the file open for writing: it does where the file cannot be opened
// without sharing write access. One that cannot be opened for another reason is taken as it is.
Hold hold_on(const std::filesystem::path& entry) {
  const HANDLE file = CreateFileW(long_path(entry.wstring()).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return Hold::free;
  }
  const DWORD e = GetLastError();
  if (e == ERROR_SHARING_VIOLATION) return Hold::held;
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Hold::gone : Hold::free;
}

// A folder being watched: its handle and the read that is under way on it.
struct Watched {
  std::filesystem::path path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};
  alignas(DWORD) std::array<char, 64 * 1024> buffer{};
  bool forgotten = false;  // closed; the record waits for its read's end
  // Watched for its folders going alone: the parent of a folder watched, which Windows does not
  // tell of its own removal.
  bool parent_only = false;
};

class Win32Watch final : public FolderWatch {
 public:
  explicit Win32Watch(HANDLE port) : port_(port) {
    g_port.store(port);
    SetConsoleCtrlHandler(on_console_event, TRUE);
  }
  Win32Watch(const Win32Watch&) = delete;
  Win32Watch& operator=(const Win32Watch&) = delete;
  ~Win32Watch() override {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    g_port.store(nullptr);
    for (auto& [key, folder] : folders_) {
      if (!folder->forgotten) CloseHandle(folder->handle);
    }
    // Each read ends once its handle is closed; the buffers live until then.
    for (std::size_t open = pending(); open > 0; --open) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* overlapped = nullptr;
      if (!GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 1000) &&
          overlapped == nullptr) {
        break;
      }
    }
    CloseHandle(port_);
  }

  FsStatus watch(const std::filesystem::path& folder) override {
    if (watched(folder)) return {};
    const FsStatus s = open_watch(folder, false);
    const std::filesystem::path parent = folder.parent_path();
    // Without it the folder's going is not told, which only a folder given needs.
    if (s.ok() && !parent.empty() && parent != folder && !watched_at_all(parent)) {
      (void)open_watch(parent, true);
    }
    return s;
  }

  FsStatus open_watch(const std::filesystem::path& folder, bool parent_only) {
    auto w = std::make_unique<Watched>();
    w->path = folder;
    w->parent_only = parent_only;
    w->handle =
        CreateFileW(long_path(folder.wstring()).c_str(), FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (w->handle == INVALID_HANDLE_VALUE) return status_from_win32(GetLastError());
    const auto key = reinterpret_cast<ULONG_PTR>(w.get());
    if (CreateIoCompletionPort(w->handle, port_, key, 0) == nullptr || !read(*w)) {
      const FsStatus s = status_from_win32(GetLastError());
      CloseHandle(w->handle);
      return s;
    }
    folders_.emplace(key, std::move(w));
    return {};
  }

  void forget(const std::filesystem::path& folder) override {
    for (auto& [key, w] : folders_) {
      if (w->forgotten || w->parent_only || w->path != folder) continue;
      w->forgotten = true;
      CloseHandle(w->handle);
      return;
    }
  }

  WatchWait wait(std::optional<std::chrono::milliseconds> timeout,
                 std::vector<FolderChange>& changes, FsStatus& error) override {
    const std::size_t told = changes.size();
    settle(changes);
    if (changes.size() > told) return WatchWait::changes;
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    DWORD ms = timeout ? static_cast<DWORD>(timeout->count()) : INFINITE;
    const bool retrying = !pending_.empty() && ms > kPendingRetryMs;
    if (retrying) ms = kPendingRetryMs;
    const BOOL done = GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, ms);
    if (!done && overlapped == nullptr) {
      const DWORD e = GetLastError();
      if (e == WAIT_TIMEOUT) return retrying ? WatchWait::changes : WatchWait::timed_out;
      error = status_from_win32(e);
      return WatchWait::failed;
    }
    if (key == kInterrupted) return WatchWait::interrupted;
    const auto at = folders_.find(key);
    if (at == folders_.end()) return WatchWait::changes;
    Watched& w = *at->second;
    if (w.forgotten || !done) {
      // A folder closed, or gone: its read has ended for good.
      if (!w.forgotten) {
        CloseHandle(w.handle);
        changes.push_back({FolderChange::Kind::gone, w.path, {}, true});
      }
      folders_.erase(at);
      return WatchWait::changes;
    }
    // No bytes: the changes did not fit the buffer and are lost.
    if (bytes == 0) {
      changes.push_back({FolderChange::Kind::lost_track, {}, {}, false});
    } else {
      take(w, changes);
    }
    if (!read(w)) changes.push_back({FolderChange::Kind::lost_track, {}, {}, false});
    return WatchWait::changes;
  }

 private:
  static bool read(Watched& w) {
    w.overlapped = OVERLAPPED{};
    const DWORD filter = w.parent_only
                             ? FILE_NOTIFY_CHANGE_DIR_NAME
                             : FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                   FILE_NOTIFY_CHANGE_LAST_WRITE;
    return ReadDirectoryChangesW(w.handle, w.buffer.data(), static_cast<DWORD>(w.buffer.size()),
                                 FALSE, filter, nullptr, &w.overlapped, nullptr) != 0;
  }

  std::size_t pending() const { return folders_.size(); }

  bool watched(const std::filesystem::path& folder) const {
    for (const auto& [key, w] : folders_) {
      if (!w->forgotten && !w->parent_only && w->path == folder) return true;
    }
    return false;
  }

  bool watched_at_all(const std::filesystem::path& folder) const {
    for (const auto& [key, w] : folders_) {
      if (!w->forgotten && w->path == folder) return true;
    }
    return false;
  }

  // The files that their writers have let go of since they were last tried, as appearing.
  void settle(std::vector<FolderChange>& changes) {
    for (auto it = pending_.begin(); it != pending_.end();) {
      const Hold hold = hold_on(it->first / it->second);
      if (hold == Hold::held) {
        ++it;
        continue;
      }
      if (hold == Hold::free) {
        changes.push_back({FolderChange::Kind::appeared, it->first, it->second, false});
      }
      it = pending_.erase(it);
    }
  }

  // A name renamed in counts as it appearing, one renamed away as it going; a file made counts
  // once its writer lets go of it, tried again as it is written to. Windows does not say whether
  // an entry is a folder: one that came is looked at, one that went was one if watched.
  void take(const Watched& w, std::vector<FolderChange>& changes) {
    for (std::size_t at = 0;;) {
      FILE_NOTIFY_INFORMATION info;
      std::memcpy(&info, w.buffer.data() + at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
      std::wstring name(info.FileNameLength / sizeof(wchar_t), L'\0');
      std::memcpy(name.data(), w.buffer.data() + at + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                  info.FileNameLength);
      const bool appeared =
          info.Action == FILE_ACTION_ADDED || info.Action == FILE_ACTION_RENAMED_NEW_NAME;
      const bool went =
          info.Action == FILE_ACTION_REMOVED || info.Action == FILE_ACTION_RENAMED_OLD_NAME;
      if (went) pending_.erase({w.path, name});
      if (info.Action == FILE_ACTION_MODIFIED) settle(changes);
      if (w.parent_only) {
        if (went && watched(w.path / name)) {
          changes.push_back({FolderChange::Kind::gone, w.path / name, {}, true});
        }
      } else if (appeared || went) {
        const std::filesystem::path entry = w.path / name;
        const DWORD attributes =
            appeared ? GetFileAttributesW(long_path(entry.wstring()).c_str()) : 0;
        const bool is_folder = appeared ? attributes != INVALID_FILE_ATTRIBUTES &&
                                              (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                              (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0
                                        : watched(entry);
        if (info.Action == FILE_ACTION_ADDED && !is_folder && hold_on(entry) == Hold::held) {
          pending_.emplace(w.path, name);
        } else {
          changes.push_back({appeared ? FolderChange::Kind::appeared : FolderChange::Kind::went,
                             w.path, name, is_folder});
        }
      }
      if (info.NextEntryOffset == 0) return;
      at += info.NextEntryOffset;
    }
  }

  HANDLE port_;
  std::map<ULONG_PTR, std::unique_ptr<Watched>> folders_;
  // Files made that a writer still holds: each folder and name.
  std::set<std::pair<std::filesystem::path, std::filesystem::path>> pending_;
};

}  // namespace

std::unique_ptr<FolderWatch> make_win32_watch(FsStatus& error) {
  const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port == nullptr) {
    error = status_from_win32(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32Watch>(port);
}

}  // namespace qvn
