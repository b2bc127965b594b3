#include "cli/watch.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "check/name_feed.h"
#include "cli/present_numbers.h"
#include "cli/text_report.h"
#include "cli/tree_walk.h"
#include "cli/watch_changes.h"
#include "cli/watch_lines.h"
#include "platform/folder_watch.h"

namespace qvn::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A watched folder: the numbers its entries carry, and how many are missing among them.
struct Watched {
  std::string shown;
  PresentNumbers numbers;
  std::uint64_t missing = 0;
};

using WatchedFolders = std::map<std::filesystem::path, Watched>;

// `path` is `folder` or lies under it.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

class Watcher {
 public:
  Watcher(const CheckOptions& o, System& system, FolderWatch& watch, Output& err)
      : o_(o),
        system_(system),
        fs_(system.file_system()),
        watch_(watch),
        feed_(o.settings, fs_),
        err_(err),
        out_(o.quiet ? nothing_ : system.standard_output()),
        form_{o.json, o.folders.size() > 1 || o.recursive},
        frames_{o.settings.expected.first, o.settings.expected.last,
                o.frames ? &*o.frames : nullptr} {}

  // Watches and lists every folder, in that order, so that nothing written meanwhile is lost.
  bool start() {
    bool ok = true;
    for (const std::string& folder : o_.folders) ok = scan(system_.path_of(folder), folders_) && ok;
    for (auto& [path, folder] : folders_) count_missing(folder);
    if (ok && !o_.quiet) tell_start();
    return ok;
  }

  // Ends when complete, idle or interrupted (true), or when the system fails (false).
  bool follow() {
    Clock::time_point last_change = Clock::now();
    std::vector<FolderChange> changes;
    while (!complete()) {
      changes.clear();
      FsStatus error;
      switch (watch_.wait(idle_left(last_change), changes, error)) {
        case WatchWait::timed_out:
        case WatchWait::interrupted:
          return true;
        case WatchWait::failed:
          err_ << "qvn-check: cannot watch: " << error.reason << '\n';
          return false;
        case WatchWait::changes:
          break;
      }
      if (!changes.empty()) last_change = Clock::now();
      for (const FolderChange& c : changes) take(c);
      out_.flush();
      err_.flush();
    }
    return true;
  }

 private:
  class NoSink final : public Sink {
   public:
    bool write(std::string_view /*bytes*/) override { return true; }
  };

  // Adds each folder of a walk to `into` as it is watched, then listed.
  class Scan final : public TreeVisitor {
   public:
    Scan(Watcher& w, WatchedFolders& into) : w_(w), into_(into) {}
    void begin_folder(const std::filesystem::path& folder) override {
      if (const FsStatus s = w_.watch_.watch(folder); !s.ok()) {
        w_.tell(folder, "cannot watch", s);
        ok = false;
      }
      current_ = &into_[folder];
      current_->shown = w_.fs_.display_text(folder);
    }
    void entry(const FolderEntry& entry) override {
      if (const auto n = w_.number_of(entry.native, entry.is_folder)) current_->numbers.add(*n);
    }
    void end_folder(const std::filesystem::path& folder, const FsStatus& listing) override {
      if (!listing.ok()) w_.tell(folder, "cannot list", listing);
      ok = ok && listing.ok();
    }
    bool ok = true;

   private:
    Watcher& w_;
    WatchedFolders& into_;
    Watched* current_ = nullptr;
  };

  bool scan(const std::filesystem::path& root, WatchedFolders& into) {
    Scan scan(*this, into);
    if (o_.recursive) {
      walk_tree(fs_, root, scan);
    } else {
      scan.begin_folder(root);
      scan.end_folder(root, fs_.list_entries(root, [&](const FolderEntry& e) { scan.entry(e); }));
    }
    return scan.ok;
  }

  // Told once the folders are listed: from here on every change is a line of its own.
  void tell_start() {
    std::uint64_t missing = 0;
    for (const auto& [path, folder] : folders_) missing += folder.missing;
    err_ << "qvn-check: watching " << std::to_string(folders_.size())
         << (folders_.size() == 1 ? " folder, " : " folders, ") << std::to_string(missing)
         << " missing\n";
    err_.flush();
  }

  void tell(const std::filesystem::path& folder, const char* what, const FsStatus& s) {
    err_ << "qvn-check: " << what << ' ' << shown_text(fs_.display_text(folder)) << ": " << s.reason
         << '\n';
  }

  // The whole number a name carries; a fraction of the position rule is left to the report.
  std::optional<std::int64_t> number_of(NativeName native, bool is_folder) {
    const std::optional<Extracted> e = feed_.native_number_of(native, is_folder);
    if (!e || e->kind != Extracted::Kind::number || e->number.decimals != 0) return std::nullopt;
    return e->number.scaled;
  }

  std::optional<std::chrono::milliseconds> idle_left(Clock::time_point last_change) const {
    if (!o_.idle) return std::nullopt;
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_change);
    return std::max(*o_.idle - passed, std::chrono::milliseconds(0));
  }

  // Every frame expected is there, in every folder that has any.
  bool complete() const {
    if (!frames_.bounded()) return false;
    bool any = false;
    for (const auto& [path, folder] : folders_) {
      if (folder.numbers.empty()) continue;
      if (folder.missing != 0) return false;
      any = true;
    }
    return any;
  }

  void count_missing(Watched& folder) {
    folder.missing = 0;
    compare_numbers(PresentNumbers{}, folder.numbers, frames_,
                    [&](const WatchChange& c) { folder.missing += c.count(); });
  }

  ChangeVisit teller(Watched& folder) {
    return [this, &folder](const WatchChange& c) {
      folder.missing =
          static_cast<std::uint64_t>(static_cast<std::int64_t>(folder.missing) + missing_delta(c));
      write_change(out_, form_, folder.shown, c, folder.missing);
    };
  }

  void take(const FolderChange& c) {
    if (c.kind == FolderChange::Kind::lost_track) return rescan();
    const auto at = folders_.find(c.folder);
    if (at == folders_.end()) return;
    if (c.is_folder && o_.recursive) {
      c.kind == FolderChange::Kind::appeared ? folder_came(c.folder / c.name)
                                             : folder_went(c.folder / c.name);
    }
    const std::optional<std::int64_t> n = number_of(c.name.native(), c.is_folder);
    if (!n) return;
    Watched& folder = at->second;
    const bool was = folder.numbers.contains(*n);
    if (c.kind == FolderChange::Kind::appeared) {
      folder.numbers.add(*n);
    } else if (folder.numbers.shared(*n)) {
      // Another entry may carry it still: only a listing can tell.
      folder.numbers.set_carriers(*n, carriers(c.folder, *n));
    } else {
      folder.numbers.remove(*n);
    }
    if (folder.numbers.contains(*n) != was)
      compare_one(folder.numbers, *n, was, frames_, teller(folder));
  }

  std::uint32_t carriers(const std::filesystem::path& folder, std::int64_t n) {
    std::uint32_t count = 0;
    fs_.list_entries(folder, [&](const FolderEntry& e) {
      if (number_of(e.native, e.is_folder) == n) ++count;
    });
    return count;
  }

  void folder_came(const std::filesystem::path& path) {
    WatchedFolders found;
    scan(path, found);
    take_over(found);
  }

  void folder_went(const std::filesystem::path& path) {
    for (auto it = folders_.lower_bound(path); it != folders_.end() && within(it->first, path);) {
      watch_.forget(it->first);
      compare_numbers(it->second.numbers, PresentNumbers{}, frames_, teller(it->second));
      it = folders_.erase(it);
    }
  }

  // The system lost changes: every folder is listed again, and what differs told.
  void rescan() {
    WatchedFolders now;
    for (const std::string& folder : o_.folders) scan(system_.path_of(folder), now);
    for (auto it = folders_.begin(); it != folders_.end();) {
      if (now.contains(it->first)) {
        ++it;
        continue;
      }
      watch_.forget(it->first);
      compare_numbers(it->second.numbers, PresentNumbers{}, frames_, teller(it->second));
      it = folders_.erase(it);
    }
    take_over(now);
  }

  // Folders just listed, in place of what was known of them (a folder listed in the first walk
  // may be told as coming all the same), telling what differs.
  void take_over(WatchedFolders& found) {
    for (auto& [path, folder] : found) {
      const auto known = folders_.find(path);
      if (known != folders_.end()) folder.missing = known->second.missing;
      compare_numbers(known != folders_.end() ? known->second.numbers : PresentNumbers{},
                      folder.numbers, frames_, teller(folder));
      folders_.insert_or_assign(path, std::move(folder));
    }
  }

  const CheckOptions& o_;
  System& system_;
  FileSystem& fs_;
  FolderWatch& watch_;
  NameFeed feed_;
  Output& err_;
  NoSink nothing_;
  Output out_;
  WatchLineForm form_;
  WatchedFrames frames_;
  WatchedFolders folders_;
};

}  // namespace

bool follow_folders(const CheckOptions& o, System& system, Output& err) {
  FsStatus error;
  const std::unique_ptr<FolderWatch> watch = system.folder_watch(error);
  if (!watch) {
    err << "qvn-check: cannot watch: " << error.reason << '\n';
    return false;
  }
  Watcher watcher(o, system, *watch, err);
  // A watch blind to a folder could not tell when the frames are all there.
  return watcher.start() && watcher.follow();
}

}  // namespace qvn::cli
