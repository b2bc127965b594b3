// The file system on Linux and other POSIX systems: paths are bytes, read as UTF-8 where they
// are shown or turned into code page 932; "/" is the separator.
#pragma once

#include "platform/file_system.h"
#include "platform/posix/cp932_names.h"
#include "platform/posix/folder_places.h"
#include "platform/posix/reader_plan.h"

namespace qvn {

// Where list_entries learns each entry's type: from the listing itself, looking the entry up only
// where the listing does not say (DT_UNKNOWN, as some network and FUSE file systems give), or by
// looking up every entry, as those file systems make it do.
enum class EntryTypes { from_listing, looked_up };

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(EntryTypes types = EntryTypes::from_listing,
                           ReaderPlan readers = ReaderPlan::for_this_process())
      : types_(types), readers_(readers), places_(FolderPlaces::most_open_for_this_process()) {}
  FsStatus current_directory(std::filesystem::path& out) override;
  FsStatus change_directory(const std::filesystem::path& folder) override;
  FsStatus full_path(const std::filesystem::path& path, std::filesystem::path& out) override;
  // A large folder whose offsets are hash positions is read by several threads at once; `visit`
  // is called on the calling thread alone, in no particular order.
  FsStatus list_entries(const std::filesystem::path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override;
  FsStatus list_names(const std::filesystem::path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override;
  // A walk opens each folder from its parent's descriptor: no path it opens grows with the depth.
  std::shared_ptr<FolderPlace> root_place(const std::filesystem::path& folder) override {
    return places_.root(folder);
  }
  std::shared_ptr<FolderPlace> sub_place(const std::shared_ptr<FolderPlace>& parent,
                                         NativeName name) override {
    return places_.sub(parent, name);
  }
  FsStatus list_place(FolderPlace& place, const std::filesystem::path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override;
  std::size_t concurrent_listings() const override { return readers_.most; }
  std::string_view name_utf8(NativeName native, std::string& /*scratch*/) override {
    return native;
  }
  void name_cp932(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override {
    names_.to_cp932(utf8, cp932, starts);
  }
  FsStatus read_file(const std::filesystem::path& file, std::size_t max_bytes,
                     std::string& bytes) override;
  FsStatus open_writer(const std::filesystem::path& target,
                       std::unique_ptr<FileWriter>& out) override;
  std::string display_text(const std::filesystem::path& path) override { return path.native(); }
  std::string cp932_text(const std::filesystem::path& path) override;
  std::filesystem::path from_cp932(std::string_view text) override;

 private:
  // The entries of the folder open as `fd`.
  FsStatus list_open(int fd, const std::function<void(const FolderEntry& entry)>& visit);

  EntryTypes types_;
  ReaderPlan readers_;
  FolderPlaces places_;
  Cp932Names names_;
};

// The status for the errno value of a failed call.
FsStatus status_from_errno(int error);

// `absolute` with "." removed and repeated separators folded; each ".." is taken as the kernel
// takes it, as the parent of the folder reached so far, so that after a symbolic link it leads
// out of the folder the link names. A link that no ".." follows stays as it is named. Fails as
// the kernel would open the path: a ".." after a missing entry or a file, or a loop of links.
FsStatus resolve_path(std::string_view absolute, std::string& out);

}  // namespace qvn
