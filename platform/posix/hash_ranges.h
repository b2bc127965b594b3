// Reading one folder with several threads where its listing offsets are hash positions, as in
// ext4's hashed folders: a reader that seeks to a position reads the entries from that hash on,
// so each thread reads its own range of positions through a descriptor of its own. Linux only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/reader_plan.h"

namespace qvn {

// Where the folder's offsets are hash positions, `end` is the listing's end marker (above every
// position an entry has); none where they are not: another file system, or an ext4 folder
// without its hash index, whose offsets are places in its blocks. Fails where the descriptor's
// place cannot be told or put back, since a listing read from it then would miss entries.
[[nodiscard]] FsStatus hash_position_end(int folder_fd, std::optional<std::uint64_t>& end);

// `readers` ranges of (nearly) equal width over [0, end): the first position of each.
std::vector<std::uint64_t> even_starts(std::uint64_t end, std::size_t readers);

// Where the folder open as `folder_fd` is large and its offsets are hash positions, where each of
// the readers that `plan` gives it starts; else nothing, and one reader reads it all. Fails
// where the descriptor's place cannot be told or put back.
[[nodiscard]] FsStatus hash_range_starts(int folder_fd, const ReaderPlan& plan,
                                         std::vector<std::uint64_t>& starts);

// Whole getdents64 records, `bytes` of them.
using TakeRecords = std::function<void(const char* records, std::size_t bytes)>;

// Called with a range's index on that range's thread once its first read has returned records,
// before they are judged: where a test changes the folder at a moment of its choosing.
using AfterFirstRead = std::function<void(std::size_t range)>;

// Reads the folder open as `folder_fd` in the ranges [starts[i], starts[i + 1]), the last to the
// end, one thread each (starts rising from 0), and hands the records to `take` on the calling
// thread only, every entry once, in no particular order. None, with nothing taken, where the
// threads cannot be started.
std::optional<FsStatus> read_hash_ranges(int folder_fd, const std::vector<std::uint64_t>& starts,
                                         const TakeRecords& take,
                                         const AfterFirstRead& after_first_read = {});

}  // namespace qvn
