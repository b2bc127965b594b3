// Reading a listing of paths (find, tar tf, rclone lsf -R, an object store's listing): each path's
// last component is an entry's name and the rest names its folder. Depends on cli/source.h only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/source.h"

namespace qvn::cli {

// Longer lines are refused: no real path comes near it, and a listing that does is not one.
inline constexpr std::size_t kLongestListedPath = std::size_t{64} * 1024;

struct ListedPath {
  std::string_view folder;  // as listed, without final separators; empty for a bare name
  std::string_view name;
  std::string_view folded;  // the folder as normal_folder() folds it, one text for each folder
  bool is_folder = false;   // the path ended in a separator
};

struct [[nodiscard]] NameListStatus {
  bool ok = true;
  std::size_t line = 0;  // the refused line or NUL-separated name, counted from 1; 0 when the
                         // source could not be read
  std::string reason;
};

struct NameListFormat {
  char end = '\n';                    // '\0' for --null
  std::string_view separators = "/";  // every byte that separates folders
};

// Hands every path to `visit`, skipping empty lines; in line mode a final CR is dropped and a NUL
// refuses the line; with NUL ends, newlines before any NUL byte refuse the listing (one of lines).
// Stops at the first refused line or failed read.
NameListStatus read_name_list(Source& source, NameListFormat format,
                              const std::function<void(const ListedPath& path)>& visit);

// `path` split at its last separator, after dropping the separators it ends with; `folded` is
// left empty.
ListedPath split_listed_path(std::string_view path, std::string_view separators);

// `folder` folded as text, so that each folder has one spelling: every separator becomes the
// first of `separators`, repeated ones are one, "." parts go, and ".." takes away the part
// before it (or stays, at the start of a relative path; the root is its own parent); "" is the
// current folder. A listing may name nothing that exists here, so no link is looked at: "a/.."
// is "" even where a is a link. Views `folder` itself where it is already so, else `scratch`.
std::string_view normal_folder(std::string_view folder, std::string_view separators,
                               std::string& scratch);

// Folder paths in the order a walk reaches them: a separator sorts before every other byte.
bool walk_order(std::string_view a, std::string_view b, std::string_view separators);

// The folder that holds `folder`, in its one spelling; none for the root, the current folder
// and "..".
std::optional<std::string> parent_of(std::string_view folder, std::string_view separators);

}  // namespace qvn::cli
