// A folder read straight from the system's directory call, NtQueryDirectoryFile, in large
// batches. A caller that needs no entry's type gets the class that carries names alone: for any
// class that carries attributes, Wine looks up each entry's file and its extended attributes,
// which costs more than the listing itself.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace qvn {

// What each entry of a read carries besides its name.
enum class FolderDetail { names, types };

// Hands each entry of `folder` ("." and ".." too) to `visit`, with whether it is a folder itself
// (a junction or a link to a folder is not) under FolderDetail::types, false throughout under
// FolderDetail::names. `folder` is in the form the wide calls take (long_path).
FsStatus read_folder(const std::wstring& folder, FolderDetail detail,
                     const std::function<void(NativeName name, bool is_folder)>& visit);

}  // namespace qvn
