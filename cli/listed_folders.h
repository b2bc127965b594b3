// The folders of a listing of paths, each with a check of its own, and which listed names are
// folders: a path that other listed paths sit under. Needs check/ and the listing's reader.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check/folder_check.h"
#include "check/name_feed.h"
#include "cli/name_list.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/shard_entries.h"

namespace qvn::cli {

// One folder of a listing, under the spelling it was first listed with.
struct ListedFolder {
  std::string shown;
  NameCheck check;
  std::unique_ptr<ShardEntries> shard;  // with --shard
  bool has_subfolders = false;          // a folder is known in it, so its names are looked up
};

// By the folder's one normal spelling, so that "a", "./a" and "a//" are one folder.
using ListedFolders = std::unordered_map<std::string, ListedFolder>;

// Takes a listing's paths into one check per folder. Where a folder gives no frame (--rule
// frame, --sequences), a listed name is a folder when a path under it is listed, before or after
// it. Nothing but the folders is held: a name comes before its contents in a walk's listing
// (find), or with only names that begin with it between (a sorted one), so each name is held
// back while the paths that follow begin with it, and counted as an entry once one does not.
class ListingFolders {
 public:
  ListingFolders(const CheckOptions& o, FileSystem& fs, Pacer& pacer, std::string_view separators,
                 Output* explain);
  void take(const ListedPath& p);
  // The names still held back are entries: nothing was listed under them.
  void finish();
  ListedFolders& folders() { return folders_; }

 private:
  // A name not yet known to be an entry or a folder.
  struct Held {
    ListedFolder* into = nullptr;
    const std::string* folder = nullptr;  // its folder's one spelling, into's key
    std::string name;
    std::string listed_folder;  // as listed, for -v
  };
  // The path being taken, its folder in its one spelling; made only where it is asked for.
  struct Taking {
    const ListedPath& path;
    ListedFolder& into;
    std::string& full;
    bool made = false;
  };
  ListedFolder& folder_of(const ListedPath& p);
  // Notes a folder and every folder above it, and each one's parent as holding a folder.
  void learn_folder(std::string folder);
  // `folder`, a separator and `name`, into `out`.
  void join(std::string_view folder, std::string_view name, std::string& out) const;
  const std::string& full_path(Taking& taking) const;
  // Settles the held names that the path being taken tells about.
  void settle_before(Taking& taking);
  void hold(const Taking& taking);
  void count(ListedFolder& into, std::string_view folder, std::string_view name, bool is_folder);
  void count(const Held& held, bool is_folder);

  const CheckOptions& options_;
  Pacer& pacer_;
  std::string_view separators_;
  Output* explain_;
  NameFeed feed_;
  ListedFolders folders_;
  // Every folder that a listed path lies in, and the folders that hold one of them: a path is
  // looked up among the first only in one of the second, which most listings' folders are not.
  std::unordered_set<std::string> known_;
  std::unordered_set<std::string> parents_;
  std::string last_folder_;  // most listings name one folder's entries together
  ListedFolder* last_ = nullptr;
  const std::string* last_key_ = nullptr;
  std::string full_;        // scratch for the path being taken
  std::string held_full_;   // scratch for a held name's path
  std::vector<Held> held_;  // each a beginning of the one after it; kept for their capacity
  std::size_t holding_ = 0;
};

}  // namespace qvn::cli
