/*
 * Keeps the parent and name of each folder given, with a flag for whether it is gone. note has to
 * come first; went then sets the flag and back clears it, and the lookups by place match only
 * folders whose flag is set.
 */
#include "cli/folder_returns.h"

#include <algorithm>

namespace qvn::cli {

void FolderReturns::note(const std::filesystem::path& root, std::filesystem::path full) {
  full = full.lexically_normal();
  // A path such as "a/b/" keeps its last separator when normalized and has an empty filename; its
  // parent_path is "a/b".
  if (!full.has_filename()) full = full.parent_path();
  // The first note for a root stands: a later one changes neither its place nor its flag.
  returns_.try_emplace(root, Return{full.parent_path(), full.filename()});
}

std::optional<std::filesystem::path> FolderReturns::went(const std::filesystem::path& root) {
  const auto at = returns_.find(root);
  if (at == returns_.end() || at->second.gone) return std::nullopt;
  at->second.gone = true;
  return at->second.parent;
}

void FolderReturns::back(const std::filesystem::path& root) {
  // Throws std::out_of_range for a root that was not noted.
  returns_.at(root).gone = false;
}

bool FolderReturns::gone(const std::filesystem::path& root) const {
  const auto at = returns_.find(root);
  return at != returns_.end() && at->second.gone;
}

std::optional<std::filesystem::path> FolderReturns::brought_back(
    const std::filesystem::path& folder, const std::filesystem::path& name) const {
  for (const auto& [root, r] : returns_) {
    if (r.gone && r.parent == folder && r.name == name) return root;
  }
  return std::nullopt;
}

std::size_t FolderReturns::awaited_in(const std::filesystem::path& parent) const {
  return static_cast<std::size_t>(
      std::count_if(returns_.begin(), returns_.end(),
                    [&](const auto& r) { return r.second.gone && r.second.parent == parent; }));
}

}  // namespace qvn::cli
