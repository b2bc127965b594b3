/*
 * Sorts listed paths into one name check per folder and works out, while the listing streams past,
 * which names are folders themselves. take() finds the path's folder, settles the held names that
 * the new path decides, then counts the name or puts it on a stack of held ones. If the feed reads
 * folder names like other names, the stack is not used. finish() has to follow the last take(),
 * because it counts the names still held.
 */
#include "cli/listed_folders.h"

#include <optional>

#include "cli/explain.h"

namespace qvn::cli {
namespace {

// Whether `folder` is `path` or a folder under it.
bool is_under(std::string_view folder, std::string_view path, std::string_view separators) {
  // The separator test keeps "a/bc" from passing as under "a/b". The index is in range, as
  // `folder` is longer than `path` by then.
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
    // The folder may have been noted as a parent before it had a record, as when a/b/x comes
    // before a/y. learn_folder() covers the opposite order.
    at->second.has_subfolders = parents_.contains(last_folder_);
    learn_folder(last_folder_);
  }
  // Elements of an unordered_map stay where they are on rehashing, so these pointers and the
  // copies in held names outlive later insertions.
  last_ = &at->second;
  last_key_ = &at->first;
  return *last_;
}

void ListingFolders::learn_folder(std::string folder) {
  // A folder already known ends the climb, since the folders above it were noted when it was first
  // inserted.
  while (known_.insert(folder).second) {
    std::optional<std::string> parent = parent_of(folder, separators_);
    if (!parent) return;
    if (parents_.insert(*parent).second) {
      if (const auto at = folders_.find(*parent); at != folders_.end()) {
        at->second.has_subfolders = true;
      }
    }
    folder = std::move(*parent);
  }
}

void ListingFolders::take(const ListedPath& p) {
  ListedFolder& into = folder_of(p);
  // Where every entry's name is read, a folder's is too: no name needs holding back.
  if (!feed_.passes_over(true)) return count(into, p.folder, p.name, p.is_folder);
  Taking taking{p, into, full_};
  settle_before(taking);
  // "." and ".." are no entries, and a name beginning with "." never takes part.
  const bool known = p.is_folder || (into.has_subfolders && known_.contains(full_path(taking)));
  if (known || p.name.starts_with('.')) return count(into, p.folder, p.name, known);
  hold(taking);
}

void ListingFolders::join(std::string_view folder, std::string_view name, std::string& out) const {
  out.assign(folder);
  // An empty folder gives the bare name, and one that ends in a separator, such as "/", gets no
  // second one.
  if (!out.empty() && separators_.find(out.back()) == std::string_view::npos) {
    out.push_back(separators_[0]);
  }
  out.append(name);
}

const std::string& ListingFolders::full_path(Taking& taking) const {
  if (!taking.made) join(taking.path.folded, taking.path.name, taking.full);
  taking.made = true;
  return taking.full;
}

void ListingFolders::settle_before(Taking& taking) {
  // The top alone needs testing, since each held path begins with the one below it. With "a" and
  // "a.txt" held, "a/x" settles "a.txt" as an entry, then "a" as a folder.
  while (holding_ > 0) {
    const Held& top = held_[holding_ - 1];
    bool under = false;
    bool begins_with = false;
    if (top.into == &taking.into) {
      // A name of the same folder begins with the held path where it begins with its name;
      // the last byte of it first, where the names of a run mostly differ.
      const std::string_view name = taking.path.name;
      begins_with = top.name.empty() ||
                    (name.size() >= top.name.size() &&
                     name[top.name.size() - 1] == top.name.back() && name.starts_with(top.name));
    } else {
      join(*top.folder, top.name, held_full_);
      under = is_under(taking.path.folded, held_full_, separators_);
      begins_with = full_path(taking).starts_with(held_full_);
    }
    // A name that sorts before the folder's contents may still come between.
    if (begins_with && !under) return;
    // Lowering the count leaves the element in place, so `top` can still be read.
    --holding_;
    count(top, under);
  }
}

void ListingFolders::hold(const Taking& taking) {
  if (holding_ == held_.size()) held_.emplace_back();
  Held& held = held_[holding_++];
  held.into = &taking.into;
  // last_key_ is this path's folder because take() called folder_of() first.
  held.folder = last_key_;
  held.name.assign(taking.path.name);
  if (explain_ != nullptr) held.listed_folder.assign(taking.path.folder);
}

void ListingFolders::finish() {
  while (holding_ > 0) count(held_[--holding_], false);
}

void ListingFolders::count(const Held& held, bool is_folder) {
  count(*held.into, held.listed_folder, held.name, is_folder);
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
