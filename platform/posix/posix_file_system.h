// The file system on Linux and other POSIX systems: UTF-8 native names, "/" as the separator.
#pragma once

#include "platform/file_system.h"
#include "platform/posix/cp932_names.h"

namespace qvn {

class PosixFileSystem final : public FileSystem {
 public:
  char separator() const override { return '/'; }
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

 private:
  Path from_native(std::string native);
  // ASCII names as they are; others converted into `converted`, which the result then views.
  std::string_view cp932_name(std::string_view native, std::string& converted);
  Cp932Names names_;
};

// The status for the errno value of a failed call.
FsStatus status_from_errno(int error);

// `path` with "." and ".." removed and repeated separators folded, lexically.
std::string normalize_path(std::string_view absolute);

}  // namespace qvn
