// A listing that leaves the window system served: the system reads the folder on a thread of its
// own while the calling thread hands the names on and serves in between. Wine reads a whole
// folder in the first call of a listing, which takes seconds for a large one.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

namespace qvn {

// An entry as the reading thread hands it across: the name is copied out of the system's buffer.
struct ListedEntry {
  std::wstring native;
  bool is_folder = false;
};

using Lister = std::function<FsStatus(const std::function<void(ListedEntry entry)>& sink)>;

// `list` runs on another thread, which it is moved to, and hands each entry to the sink it is
// given; each entry reaches `visit` on this thread, in order. `idle` runs on this thread whenever
// about ten milliseconds pass with no name to hand on. Returns what `list` returned. If `visit`
// or `idle` throws, the exception goes on at once; the reader is told to stop and ends on its
// own, once the system's call it is in returns.
FsStatus list_while_serving(Lister list, const std::function<void(const FolderEntry& entry)>& visit,
                            const std::function<void()>& idle);

}  // namespace qvn
