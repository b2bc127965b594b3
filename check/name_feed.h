// Hands entries' names to a check as the rules read them: a name as UTF-8, and under a rule that
// counts bytes a name that is not ASCII read in its code page 932 bytes, as the window program
// reads it, while what is shown and kept stays the UTF-8 name. Needs the file-system seam for
// the platform's conversions.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/folder_check.h"
#include "platform/file_system.h"

namespace qvn {

// Each add gives back the number the name carries, or none.
class NameFeed {
 public:
  NameFeed(const CheckSettings& settings, FileSystem& fs);
  // A name in UTF-8, as a listing gives it; `is_folder` where the listing says so.
  std::optional<Extracted> add(NameCheck& check, std::string_view utf8, bool is_folder = false);
  // A folder's entry, by its native name; with empty entries asked for, one that yields a
  // number is looked up for its length.
  std::optional<Extracted> add(NameCheck& check, const FolderEntry& entry);
  // The number alone, for those who keep numbers without a check.
  std::optional<Extracted> number_of(std::string_view utf8, bool is_folder);
  std::optional<Extracted> native_number_of(NativeName native, bool is_folder) {
    return number_of(fs_.name_utf8(native, utf8_), is_folder);
  }
  // Frames are files: under the frame rule, or sequence by sequence, a sub-folder (a shot's
  // folder sh010 beside sh020) is no frame of a sequence.
  bool passes_over(bool is_folder) const { return is_folder && files_only_; }
  // Whether an entry that gave `extracted` counts as empty: asked for, and zero bytes long.
  bool counts_empty(const FolderEntry& entry, const std::optional<Extracted>& extracted) const {
    return empty_ && extracted && entry.file_size() == std::uint64_t{0};
  }
  // Lists the folder, asking for the entries' types only where a folder is passed over.
  FsStatus list(const std::filesystem::path& folder,
                const std::function<void(const FolderEntry& entry)>& visit);
  // Whether a name may go through the file system's code page 932 conversion.
  bool converts() const { return by_bytes_; }

 private:
  std::optional<Extracted> extract(std::string_view utf8);

  bool files_only_;
  bool empty_;
  bool by_bytes_;
  Rule rule_;
  Positions positions_;
  FileSystem& fs_;
  std::string utf8_;
  std::string cp932_;
  std::vector<std::size_t> starts_;
};

}  // namespace qvn
