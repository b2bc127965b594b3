// A folder read straight from the system's directory call, NtQueryDirectoryFile, in batches of
// 64 KiB. A caller that needs no entry's type gets the class that carries names alone, without
// each entry's times, sizes and attributes, so that a batch holds twice as many render names.
// (Wine 8.0 looks every entry up whichever class is asked for.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/file_system.h"

namespace qvn {

// What each entry of a read carries besides its name.
enum class FolderDetail { names = 0, types = 1 };  // the index of its class in the reader's table

// One entry of a read, valid during its visit.
struct ReadEntry {
  NativeName name;
  // A folder itself (a junction or a link to a folder is not), under FolderDetail::types; false
  // throughout under FolderDetail::names.
  bool is_folder = false;
  // A regular file's length, under FolderDetail::types.
  std::optional<std::uint64_t> file_size;
};

// Hands each entry of `folder` ("." and ".." too) to `visit`. A long path is taken in the
// \\?\ form.
FsStatus read_folder(const std::filesystem::path& folder, FolderDetail detail,
                     const std::function<void(const ReadEntry& entry)>& visit);

}  // namespace qvn
