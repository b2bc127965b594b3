// What the command found, as each kind of output takes it; needs check/ only.
#pragma once

#include <string>
#include <string_view>

#include "check/folder_check.h"
#include "cli/exit_status.h"

namespace qvn::cli {

class ShardEntries;

struct CheckedFolder {
  std::string path;  // as the user gave it or the walk reached it: UTF-8 expected, bytes kept
  const FolderCheck& check;
  ExitStatus status;
  // The sequence pattern as the user gave it, where the folder's check is that one sequence's
  // (shot.####.exr); empty otherwise.
  std::string_view selection = {};
  ShardEntries* shard = nullptr;  // with --shard: the folder's entries, for --merge
};

class Report {
 public:
  virtual ~Report() = default;
  virtual void folder(const CheckedFolder& folder) = 0;
  virtual void finish(ExitStatus status) = 0;
};

// "5" or, for a range of more than one number, "5-9".
std::string range_text(const NumberRange& range);

}  // namespace qvn::cli
