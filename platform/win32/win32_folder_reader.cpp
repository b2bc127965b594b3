#include "platform/win32/win32_folder_reader.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/win32_file_system.h"

// ntdll's own, which mingw-w64's user-mode headers do not declare.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc,
                                               PVOID apc_context, PIO_STATUS_BLOCK io, PVOID buffer,
                                               ULONG length,
                                               FILE_INFORMATION_CLASS information_class,
                                               BOOLEAN single_entry, PUNICODE_STRING file_name,
                                               BOOLEAN restart_scan);

namespace qvn {
namespace {

constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);
constexpr NTSTATUS kNoSuchFile = static_cast<NTSTATUS>(0xC000000FL);
// About 1,000 render names a call; the system fills as many as fit.
constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;
constexpr ULONG kNoAttributes = 0;

// Where one information class keeps what the listing reads of an entry.
struct InformationClass {
  FILE_INFORMATION_CLASS id;
  ULONG name_length_at;
  ULONG name_at;
  ULONG attributes_at;  // kNoAttributes where the class carries none
  ULONG size_at;        // the file's length, where it carries attributes
};

// By FolderDetail.
constexpr InformationClass kClasses[] = {
    {FileNamesInformation, offsetof(FILE_NAMES_INFORMATION, FileNameLength),
     offsetof(FILE_NAMES_INFORMATION, FileName), kNoAttributes, kNoAttributes},
    {FileDirectoryInformation, offsetof(FILE_DIRECTORY_INFORMATION, FileNameLength),
     offsetof(FILE_DIRECTORY_INFORMATION, FileName),
     offsetof(FILE_DIRECTORY_INFORMATION, FileAttributes),
     offsetof(FILE_DIRECTORY_INFORMATION, EndOfFile)},
};

ULONG field_at(const std::byte* entry, ULONG offset) {
  ULONG value = 0;
  std::memcpy(&value, entry + offset, sizeof value);
  return value;
}

// A junction or a symbolic link to a folder is a reparse point, not a folder to go into.
bool is_folder_itself(ULONG attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

struct FolderHandle {
  HANDLE h;
  ~FolderHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// The path that opens the folder itself: "C:" and "" name a drive's current folder, but a
// listing of them has always listed the drive's root, as "C:\" does.
std::wstring folder_path(const std::wstring& folder) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder;
  return folder + L"\\";
}

// A file opened as a folder takes no directory query: said as the folder listing of a file
// has always been said.
FsStatus query_failure(HANDLE folder, NTSTATUS status) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(folder, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return status_from_win32(ERROR_DIRECTORY);
  }
  return status_from_win32(RtlNtStatusToDosError(status));
}

// A regular file's length; none for a folder, a link or a device.
std::optional<std::uint64_t> file_size(const std::byte* entry, const InformationClass& info) {
  constexpr ULONG kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if (info.attributes_at == kNoAttributes ||
      (field_at(entry, info.attributes_at) & kNotAFile) != 0) {
    return std::nullopt;
  }
  std::uint64_t size = 0;
  std::memcpy(&size, entry + info.size_at, sizeof size);
  return size;
}

// Hands on every entry of one filled buffer.
void visit_batch(const std::byte* batch, const InformationClass& info,
                 const std::function<void(const ReadEntry& entry)>& visit) {
  for (const std::byte* entry = batch;;) {
    const ULONG next = field_at(entry, 0);
    const ULONG length = field_at(entry, info.name_length_at);
    const bool folder = info.attributes_at != kNoAttributes &&
                        is_folder_itself(field_at(entry, info.attributes_at));
    visit(ReadEntry{NativeName(reinterpret_cast<const wchar_t*>(entry + info.name_at),
                               length / sizeof(wchar_t)),
                    folder, file_size(entry, info)});
    if (next == 0) return;
    entry += next;
  }
}

}  // namespace

FsStatus read_folder(const std::filesystem::path& folder, FolderDetail detail,
                     const std::function<void(const ReadEntry& entry)>& visit) {
  const FolderHandle handle{
      CreateFileW(long_path(folder_path(folder.native())).c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (handle.h == INVALID_HANDLE_VALUE) return status_from_win32(GetLastError());
  const InformationClass& info = kClasses[static_cast<std::size_t>(detail)];
  // In 64-bit words: each entry the system writes starts on an 8-byte boundary.
  std::vector<ULONGLONG> buffer(kBufferBytes / sizeof(ULONGLONG));
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtQueryDirectoryFile(handle.h, nullptr, nullptr, nullptr, &io, buffer.data(),
                             static_cast<ULONG>(kBufferBytes), info.id, FALSE, nullptr, restart);
    if (status == kNoMoreFiles || (restart && status == kNoSuchFile)) return {};
    if (status < 0) return query_failure(handle.h, status);
    if (io.Information == 0) return {};
    visit_batch(reinterpret_cast<const std::byte*>(buffer.data()), info, visit);
  }
}

}  // namespace qvn
