#include "cli/listed_folders.h"

#include "cli/explain.h"

namespace qvn::cli {
namespace {

// Whether `folder` is `path` or a folder under it.
bool is_under(std::string_view folder, std::string_view path, std::string_view separators) {
  return folder.starts_with(path) &&
         (folder.size() == path.size() ||
          separators.find(folder[path.size()]) != std::string_view::npos);
}

}  // namespace

ListingFolders::ListingFolders(const CheckOptions& o, FileSystem& fs, Pacer& pacer,
                               std::string_view separators, Output* explain)
    : options_(o),
      pacer_(pacer),
      separators_(separators),
      explain_(explain),
      feed_(o.settings, fs) {}

ListedFolder& ListingFolders::folder_of(const ListedPath& p) {
  if (last_ != nullptr && p.folded == last_folder_) return *last_;
  last_folder_ = p.folded;
  auto at = folders_.find(last_folder_);
  if (at == folders_.end()) {
    const std::string shown = p.folder.empty() ? "." : std::string(p.folder);
    at = folders_
             .emplace(last_folder_,
                      ListedFolder{
                          shown, NameCheck(options_.settings, pacer_),
                          options_.shard ? std::make_unique<ShardEntries>(last_folder_) : nullptr})
             .first;
  }
  last_ = &at->second;
  return *last_;
}

void ListingFolders::take(const ListedPath& p) {
  ListedFolder& into = folder_of(p);
  // Where every entry's name is read, a folder's is too: no name needs holding back.
  if (!feed_.passes_over(true)) return count(into, p.folder, p.name, p.is_folder);
  full_.assign(p.folded);
  if (!full_.empty() && separators_.find(full_.back()) == std::string_view::npos) {
    full_.push_back(separators_[0]);
  }
  full_.append(p.name);
  settle_before(p.folded, full_);
  // "." and ".." are no entries, and a name beginning with "." never takes part.
  const bool known = p.is_folder || folders_.contains(full_);
  if (known || p.name.starts_with('.')) return count(into, p.folder, p.name, known);
  hold(into, p);
}

void ListingFolders::settle_before(std::string_view folded, std::string_view full) {
  while (holding_ > 0) {
    const Held& top = held_[holding_ - 1];
    if (is_under(folded, top.path, separators_)) {
      --holding_;
      count(top, true);
    } else if (full.starts_with(top.path)) {
      return;  // a name that sorts before the folder's contents may still come between
    } else {
      --holding_;
      count(top, false);
    }
  }
}

void ListingFolders::hold(ListedFolder& into, const ListedPath& p) {
  if (holding_ == held_.size()) held_.emplace_back();
  Held& held = held_[holding_++];
  held.path = full_;
  held.name_at = full_.size() - p.name.size();
  if (explain_ != nullptr) held.folder.assign(p.folder);
  held.into = &into;
}

void ListingFolders::finish() {
  while (holding_ > 0) count(held_[--holding_], false);
}

void ListingFolders::count(const Held& held, bool is_folder) {
  count(*held.into, held.folder, std::string_view(held.path).substr(held.name_at), is_folder);
}

void ListingFolders::count(ListedFolder& into, std::string_view folder, std::string_view name,
                           bool is_folder) {
  const std::optional<Extracted> e = feed_.add(into.check, name, is_folder);
  if (into.shard && e) into.shard->add(name, *e);
  if (explain_ != nullptr) {
    tell_name(*explain_, folder, {name, feed_.passes_over(is_folder), e}, options_.settings.rule);
  }
}

}  // namespace qvn::cli
