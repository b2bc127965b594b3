#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "platform/win32/win32_folder_reader.h"
#include "platform/win32/win32_listing.h"
#include "platform/win32/win32_text.h"

namespace qvn {
namespace {

// Paths from here on need the \\?\ form.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;

FsCode code_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
      return FsCode::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return FsCode::access_denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FsCode::disk_full;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FsCode::out_of_memory;
    case ERROR_NOT_READY:
      return FsCode::not_ready;
    default:
      return FsCode::other;
  }
}

std::string message_for(DWORD error) {
  std::array<wchar_t, 512> buf{};
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     buf.data(), static_cast<DWORD>(buf.size()), nullptr);
  std::wstring text(buf.data(), n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : utf8_from_wide(text);
}

FsStatus last_error() {
  return status_from_win32(GetLastError());
}

std::wstring wide(const std::filesystem::path& p) {
  return long_path(p.native());
}

// A file the program reads or writes whole: in a folder named as a device (nul, con), it is
// still a file in that folder.
std::wstring file_path(const std::filesystem::path& p) {
  return verbatim_path(p.native());
}

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

FsStatus write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
    if (!WriteFile(file, bytes.data(), chunk, &done, nullptr)) return last_error();
    bytes.remove_prefix(done);
  }
  return {};
}

// Whether the system deletes the file when its last handle closes, as it does when the process
// dies: a temporary marked so leaves nothing behind a kill. Needs a handle with DELETE access.
bool delete_on_close(HANDLE file, bool on) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = on ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// The folder part of a full path, with its final separator.
std::wstring folder_part(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

// The temporaries that ReplaceFileW makes beside the file it replaces ("rf" and a number; Wine
// leaves one where the replaced file cannot be moved, as an immutable one cannot).
std::vector<std::wstring> replace_temporaries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + L"rf*.tmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// ReplaceFileW, leaving nothing of its own behind where it fails. A temporary is removed only
// while the target is still there, so that it is never the last copy of the old file.
bool replace_file(const std::wstring& target, const std::wstring& replacement) {
  const std::wstring folder = folder_part(target);
  const std::vector<std::wstring> before = replace_temporaries(folder);
  if (ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    for (const std::wstring& name : replace_temporaries(folder)) {
      if (std::find(before.begin(), before.end(), name) == before.end()) {
        DeleteFileW((folder + name).c_str());
      }
    }
  }
  SetLastError(error);
  return false;
}

// Where the bytes go: a device written as it stands, or a disk file replaced through a temporary.
struct Placement {
  std::wstring target;
  std::wstring temp;      // empty for a device
  bool replaces = false;  // a file is there, whose attributes and security the new one takes
};

class Win32FileWriter final : public FileWriter {
 public:
  Win32FileWriter(HANDLE file, Placement place) : file_(file), place_(std::move(place)) {}
  Win32FileWriter(const Win32FileWriter&) = delete;
  Win32FileWriter& operator=(const Win32FileWriter&) = delete;
  ~Win32FileWriter() override { discard(); }

  FsStatus write(std::string_view bytes) override { return write_all(file_, bytes); }

  FsStatus commit() override {
    // A device may not flush; what it took is its own.
    if (!FlushFileBuffers(file_) && !place_.temp.empty()) return last_error();
    if (!place_.temp.empty() && !delete_on_close(file_, false)) {
      const FsStatus s = last_error();
      discard();
      return s;
    }
    CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    if (place_.temp.empty()) return {};
    if (!put_in_place()) {
      const FsStatus s = last_error();
      discard();
      return s;
    }
    place_.temp.clear();
    return {};
  }

 private:
  bool put_in_place() const {
    if (place_.replaces) {
      // ReplaceFileW keeps the old file's security; not every system keeps its attributes too.
      const DWORD attributes = GetFileAttributesW(place_.target.c_str());
      SetFileAttributesW(place_.temp.c_str(), attributes & kKeptAttributes);
      return replace_file(place_.target, place_.temp);
    }
    return MoveFileExW(place_.temp.c_str(), place_.target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  void discard() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    if (!place_.temp.empty()) DeleteFileW(place_.temp.c_str());
    place_.temp.clear();
  }

  HANDLE file_;
  Placement place_;
};

// A device's path (NUL, CON, a pipe) is in the \\.\ namespace once made full.
bool is_device(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), n, full.data(), nullptr));
  return full.starts_with(L"\\\\.\\");
}

FsStatus open_direct(const std::wstring& device, std::unique_ptr<FileWriter>& out) {
  HANDLE file = CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  out = std::make_unique<Win32FileWriter>(file, Placement{device, {}, false});
  return {};
}

// An existing file written over where it stands, as editors do where its folder takes no new
// name. The bytes are kept until commit, so that a writer dropped before leaves the file as it
// was; only a failure during the commit itself can leave it cut short.
class InPlaceWriter final : public FileWriter {
 public:
  explicit InPlaceWriter(HANDLE file) : file_(file) {}
  InPlaceWriter(const InPlaceWriter&) = delete;
  InPlaceWriter& operator=(const InPlaceWriter&) = delete;
  ~InPlaceWriter() override { CloseHandle(file_); }

  FsStatus write(std::string_view bytes) override {
    bytes_.append(bytes);
    return {};
  }

  FsStatus commit() override {
    if (const FsStatus s = write_all(file_, bytes_); !s.ok()) return s;
    if (!SetEndOfFile(file_) || !FlushFileBuffers(file_)) return last_error();
    return {};
  }

 private:
  HANDLE file_;
  std::string bytes_;
};

FsStatus open_in_place(const std::wstring& target, std::unique_ptr<FileWriter>& out) {
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  out = std::make_unique<InPlaceWriter>(file);
  return {};
}

}  // namespace

FsStatus status_from_win32(unsigned long error) {
  return FsStatus{code_for(error), message_for(error)};
}

std::wstring long_path(const std::wstring& path) {
  return path.size() < kShortPathLimit ? path : verbatim_path(path);
}

std::wstring verbatim_path(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  // The \\?\ form takes a path as it stands: full, with "\" only, no "." or "..".
  std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.empty()) return path;
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device (a pipe, NUL) stays one
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

FsStatus Win32FileSystem::current_directory(std::filesystem::path& out) {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buf(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, buf.data());
  if (got == 0) return last_error();
  buf.resize(got);
  out = std::move(buf);
  return {};
}

FsStatus Win32FileSystem::change_directory(const std::filesystem::path& folder) {
  if (!SetCurrentDirectoryW(wide(folder).c_str())) return last_error();
  return {};
}

FsStatus Win32FileSystem::full_path(const std::filesystem::path& path, std::filesystem::path& out) {
  const std::wstring& in = path.native();
  if (in.empty()) return status_from_win32(ERROR_INVALID_NAME);
  const DWORD n = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (n == 0) return last_error();
  std::wstring buf(n, L'\0');
  const DWORD got = GetFullPathNameW(in.c_str(), n, buf.data(), nullptr);
  if (got == 0) return last_error();
  buf.resize(got);
  out = std::move(buf);
  return {};
}

std::string Win32FileSystem::display_text(const std::filesystem::path& path) {
  return utf8_from_wide(path.native());
}

std::string Win32FileSystem::cp932_text(const std::filesystem::path& path) {
  return cp932_from_wide(path.native());
}

std::filesystem::path Win32FileSystem::from_cp932(std::string_view text) {
  return wide_from_cp932(text);
}

namespace {

// What the listing holds of an entry already.
class Win32EntryDetails final : public EntryDetails {
 public:
  explicit Win32EntryDetails(std::optional<std::uint64_t> size) : size_(size) {}
  std::optional<std::uint64_t> file_size(const FolderEntry& /*entry*/) const override {
    return size_;
  }

 private:
  std::optional<std::uint64_t> size_;
};

// Reads the folder on this thread, or, where the window system is to be served meanwhile, on a
// thread of its own (the window program asks for no lengths).
FsStatus list_folder(const std::filesystem::path& folder, FolderDetail detail,
                     const std::function<void(const FolderEntry& entry)>& visit,
                     const std::function<void()>& idle) {
  if (!idle) {
    return read_folder(folder, detail, [&](const ReadEntry& entry) {
      const Win32EntryDetails details(entry.file_size);
      visit(FolderEntry{entry.name, entry.is_folder, nullptr, &details});
    });
  }
  return list_while_serving(
      [folder, detail](const std::function<void(ListedEntry entry)>& sink) {
        return read_folder(folder, detail, [&](const ReadEntry& entry) {
          sink(ListedEntry{std::wstring(entry.name), entry.is_folder});
        });
      },
      visit, idle);
}

}  // namespace

FsStatus Win32FileSystem::list_entries(const std::filesystem::path& folder,
                                       const std::function<void(const FolderEntry& entry)>& visit) {
  return list_folder(folder, FolderDetail::types, visit, idle_);
}

FsStatus Win32FileSystem::list_names(const std::filesystem::path& folder,
                                     const std::function<void(const FolderEntry& entry)>& visit) {
  return list_folder(folder, FolderDetail::names, visit, idle_);
}

std::string_view Win32FileSystem::name_utf8(NativeName native, std::string& scratch) {
  scratch = utf8_from_wide(native);
  return scratch;
}

void Win32FileSystem::name_cp932(std::string_view utf8, std::string& cp932,
                                 std::vector<std::size_t>& starts) {
  cp932_from_utf8(utf8, cp932, starts);
}

FsStatus Win32FileSystem::read_file(const std::filesystem::path& file, std::size_t max_bytes,
                                    std::string& bytes) {
  const Handle h{CreateFileW(file_path(file).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (h.h == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return status_from_win32(ERROR_ACCESS_DENIED);
  }
  bytes.clear();
  std::array<char, 4096> buf{};
  while (bytes.size() < max_bytes) {
    const auto want = static_cast<DWORD>(std::min(buf.size(), max_bytes - bytes.size()));
    DWORD got = 0;
    if (!ReadFile(h.h, buf.data(), want, &got, nullptr)) return last_error();
    if (got == 0) break;
    bytes.append(buf.data(), got);
  }
  return {};
}

FsStatus Win32FileSystem::open_writer(const std::filesystem::path& target,
                                      std::unique_ptr<FileWriter>& out) {
  if (is_device(target.native())) return open_direct(target.native(), out);
  const std::wstring to = file_path(target);
  const DWORD attributes = GetFileAttributesW(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return status_from_win32(ERROR_ACCESS_DENIED);
  }
  // A file that refuses to be written (immutable, held by another program) fails here, where
  // opening it would, rather than once its replacement is ready.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    const Handle probe{CreateFileW(to.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (probe.h == INVALID_HANDLE_VALUE) return last_error();
  }
  const std::wstring folder = folder_part(to);
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::wstring temp = folder + L".qvn-" + std::to_wstring(random()) + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Where the mark cannot be set, the temporary is still removed when the writer is dropped.
      (void)delete_on_close(file, true);
      out = std::make_unique<Win32FileWriter>(
          file, Placement{to, temp, attributes != INVALID_FILE_ATTRIBUTES});
      return {};
    }
    const DWORD error = GetLastError();
    // A folder that refuses new names may still let its files be written, as before.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES) {
      return open_in_place(to, out);
    }
    if (error != ERROR_FILE_EXISTS) return status_from_win32(error);
  }
  return last_error();
}

}  // namespace qvn
