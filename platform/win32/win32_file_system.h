// The file system on Windows: wide-character calls inside, code page 932 names for the engine,
// "\" as the separator, and long paths in the \\?\ form where they need it.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace qvn {

class Win32FileSystem final : public FileSystem {
 public:
  char separator() const override { return '\\'; }
  FsStatus current_directory(Path& out) override;
  FsStatus change_directory(const Path& folder) override;
  FsStatus full_path(std::string_view native, Path& out) override;
  Path from_cp932(std::string_view text) override;
  FsStatus list_folder(const Path& folder,
                       const std::function<void(std::string_view name)>& visit) override;
  FsStatus list_entries(const Path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override;
  FsStatus read_file(const Path& file, std::string& bytes) override;
  FsStatus open_writer(const Path& target, std::unique_ptr<FileWriter>& out) override;
};

// The status for a Windows error code (GetLastError).
FsStatus status_from_win32(unsigned long error);

// A full path in the form the wide calls take whatever its length.
std::wstring long_path(const std::wstring& full);

}  // namespace qvn
