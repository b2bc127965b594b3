#include "cli/watch.h"

#include "cli/messages.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check/name_feed.h"
#include "check/sequences.h"
#include "cli/folder_returns.h"
#include "cli/present_numbers.h"
#include "cli/sequence_pattern.h"
#include "cli/text_report.h"
#include "cli/tree_walk.h"
#include "cli/watch_changes.h"
#include "cli/watch_lines.h"
#include "platform/folder_watch.h"

namespace qvn::cli {
namespace {

using Clock = std::chrono::steady_clock;

// One run being watched: a folder's numbers, or with --sequences one sequence's of a folder, and
// how many are missing among them.
struct Watched {
  std::string folder;   // as shown
  std::string pattern;  // with --sequences: the sequence's, as the report shows it
  PresentNumbers numbers;
  std::uint64_t missing = 0;
  // The watch waits for its frames: once it has held an expected frame, from the start for a
  // folder given alone or a sequence named by its pattern.
  bool waited = false;
};

// Where a run's numbers come from: its folder, and with --sequences the sequence's name in it
// (its head, a NUL, its tail).
struct RunKey {
  std::filesystem::path folder;
  std::string sequence;
  friend bool operator<(const RunKey& a, const RunKey& b) {
    return std::tie(a.folder, a.sequence) < std::tie(b.folder, b.sequence);
  }
};

using WatchedRuns = std::map<RunKey, Watched>;

// What a walk found: the folders it watched and their runs.
struct Listed {
  std::set<std::filesystem::path> folders;
  WatchedRuns runs;
};

// An entry's whole number and the sequence it belongs to ("" without --sequences).
struct Numbered {
  std::int64_t number = 0;
  std::string sequence;
  std::string pattern;
};

// The sequence a pattern names, as the report names it.
Numbered selected_sequence(const Selection& s) {
  return {0, std::string(s.pattern.head).append(1, '\0').append(s.pattern.tail), s.name};
}

// `path` is `folder` or lies under it.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

class Watcher {
 public:
  Watcher(const CheckOptions& o, const Selections& selections, System& system, FolderWatch& watch,
          Output& err)
      : o_(o),
        fs_(system.file_system()),
        watch_(watch),
        feed_(o.settings, fs_),
        err_(err),
        out_(o.quiet ? nothing_ : system.standard_output()),
        form_{o.json, o.folders.size() > 1 || o.recursive},
        frames_{o.settings.expected.first, o.settings.expected.last,
                o.frames ? &*o.frames : nullptr} {
    for (std::size_t i = 0; i < o.folders.size(); ++i) {
      const std::optional<Selection>& s = selections.by_argument[i];
      const std::filesystem::path root = system.path_of(s ? s->folder : o.folders[i]);
      roots_.push_back(root);
      if (s) selected_.emplace(root, &*s);
    }
  }

  // Watches and lists every folder, in that order, so that nothing written meanwhile is lost.
  bool start() {
    bool ok = true;
    for (const std::filesystem::path& root : roots_) {
      if (std::filesystem::path full; fs_.full_path(root, full).ok()) returns_.note(root, full);
      ok = scan(root, listed_) && ok;
    }
    for (auto& [key, run] : listed_.runs) count_missing(run);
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
          err_ << "qvn-check: " << trf("cannot watch: %1", {error.reason}) << '\n';
          return false;
        case WatchWait::changes:
          break;
      }
      if (!changes.empty()) last_change = Clock::now();
      for (const FolderChange& c : changes) take(c);
      out_.flush();
      err_.flush();
      if (failed_) return false;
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
    Scan(Watcher& w, Listed& into) : w_(w), into_(into) {}
    void begin_folder(const std::filesystem::path& folder) override {
      if (const FsStatus s = w_.watch_.watch(folder); !s.ok()) {
        w_.tell(folder, tr("cannot watch %1: %2"), s);
        ok = false;
      }
      into_.folders.insert(folder);
      folder_ = folder;
      run_ = nullptr;
      if (!w_.o_.settings.sequences) run_ = &w_.run_of(into_.runs, folder, {});
      // A sequence named is waited for before any of its frames is there.
      if (const Selection* s = w_.selection_of(folder)) {
        sequence_ = selected_sequence(*s).sequence;
        run_ = &w_.run_of(into_.runs, folder, selected_sequence(*s));
      }
    }
    void entry(const FolderEntry& entry) override {
      std::optional<Numbered> n = w_.numbered(folder_, entry.native, entry.is_folder);
      if (!n) return;
      // Most entries of a folder belong to the sequence of the entry before them.
      if (run_ == nullptr || n->sequence != sequence_) {
        sequence_ = n->sequence;
        run_ = &w_.run_of(into_.runs, folder_, *n);
      }
      run_->numbers.add(n->number);
      w_.note(*run_, n->number);
    }
    void end_folder(const std::filesystem::path& folder, const FsStatus& listing) override {
      if (!listing.ok()) w_.tell(folder, tr("cannot list %1: %2"), listing);
      ok = ok && listing.ok();
    }
    bool ok = true;

   private:
    Watcher& w_;
    Listed& into_;
    std::filesystem::path folder_;
    std::string sequence_;
    Watched* run_ = nullptr;
  };

  bool scan(const std::filesystem::path& root, Listed& into) {
    Scan scan(*this, into);
    if (o_.recursive) {
      walk_tree(fs_, root, scan);
    } else {
      scan.begin_folder(root);
      scan.end_folder(root, fs_.list_entries(root, [&](const FolderEntry& e) { scan.entry(e); }));
    }
    return scan.ok;
  }

  // The run of `folder` that `n` belongs to, made where it is the first.
  Watched& run_of(WatchedRuns& runs, const std::filesystem::path& folder, const Numbered& n) {
    auto [at, made] = runs.try_emplace(RunKey{folder, n.sequence});
    if (made) {
      at->second.folder = fs_.display_text(folder);
      at->second.pattern = n.pattern;
      at->second.waited =
          selection_of(folder) != nullptr || !(o_.settings.sequences || o_.recursive);
    }
    return at->second;
  }

  // A run that holds an expected frame is a render of them, and waited for from then on.
  void note(Watched& run, std::int64_t n) const {
    run.waited = run.waited || (frames_.bounded() && frames_.expects(n));
  }

  WatchedFrames frames_of(const Watched& run) const {
    WatchedFrames f = frames_;
    f.kept_when_empty = run.waited;
    return f;
  }

  const Selection* selection_of(const std::filesystem::path& folder) const {
    const auto at = selected_.find(folder);
    return at == selected_.end() ? nullptr : at->second;
  }

  // Told once the folders are listed: from here on every change is a line of its own.
  void tell_start() {
    std::uint64_t missing = 0;
    for (const auto& [key, run] : listed_.runs) missing += run.missing;
    const std::size_t folders = listed_.folders.size();
    const std::string_view form =
        folders == 1 ? tr("watching %1 folder, %2 missing") : tr("watching %1 folders, %2 missing");
    err_ << "qvn-check: " << format(form, {std::to_string(folders), std::to_string(missing)})
         << '\n';
    err_.flush();
  }

  // `form` says what failed, the folder as %1 and the reason as %2.
  void tell(const std::filesystem::path& folder, std::string_view form, const FsStatus& s) {
    err_ << "qvn-check: " << format(form, {shown_text(fs_.display_text(folder)), s.reason}) << '\n';
  }

  // The whole number a name of `folder` carries, and its sequence; a fraction of the position
  // rule is left to the report. Where a pattern names the sequence, only names that fit it.
  std::optional<Numbered> numbered(const std::filesystem::path& folder, NativeName native,
                                   bool is_folder) {
    if (const Selection* s = selection_of(folder)) {
      if (is_folder) return std::nullopt;
      const std::optional<Extracted> e = fit_pattern(s->pattern, fs_.name_utf8(native, utf8_));
      if (!e || e->kind != Extracted::Kind::number || e->number.decimals != 0) return std::nullopt;
      Numbered n = selected_sequence(*s);
      n.number = e->number.scaled;
      return n;
    }
    std::optional<Extracted> e = feed_.native_number_of(native, is_folder);
    if (!e || e->kind != Extracted::Kind::number || e->number.decimals != 0) return std::nullopt;
    Numbered n{e->number.scaled, {}, {}};
    if (!o_.settings.sequences) return n;
    const std::string_view name = fs_.name_utf8(native, utf8_);
    const auto [head, tail_a, tail_b] = sequence_name(name, *e);
    n.sequence.assign(head).append(1, '\0').append(tail_a).append(tail_b);
    Sequence shape;
    shape.head = head;
    shape.tail = std::string(tail_a).append(tail_b);
    shape.padding = e->padded_width;
    n.pattern = sequence_pattern(shape);
    return n;
  }

  std::optional<std::chrono::milliseconds> idle_left(Clock::time_point last_change) const {
    if (!o_.idle) return std::nullopt;
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_change);
    return std::max(*o_.idle - passed, std::chrono::milliseconds(0));
  }

  // Every frame expected is there, in every run waited for.
  bool complete() const {
    if (!frames_.bounded()) return false;
    bool any = false;
    for (const auto& [key, run] : listed_.runs) {
      if (!run.waited) continue;
      if (run.missing != 0) return false;
      any = true;
    }
    return any;
  }

  void count_missing(Watched& run) { run.missing = missing_count(run.numbers, frames_of(run)); }

  ChangeVisit teller(Watched& run) {
    return [this, &run](const WatchChange& c) {
      run.missing =
          static_cast<std::uint64_t>(static_cast<std::int64_t>(run.missing) + missing_delta(c));
      write_change(out_, form_, {run.folder, run.pattern}, c, run.missing);
    };
  }

  void take(const FolderChange& c) {
    if (c.kind == FolderChange::Kind::lost_track) return rescan();
    if (c.kind == FolderChange::Kind::gone) return root_went(c.folder);
    if (c.kind == FolderChange::Kind::appeared && c.is_folder && came_back(c)) return;
    if (!listed_.folders.contains(c.folder)) return;
    if (c.is_folder && o_.recursive) {
      c.kind == FolderChange::Kind::appeared ? folder_came(c.folder / c.name)
                                             : folder_went(c.folder / c.name);
    }
    const std::optional<Numbered> n = numbered(c.folder, c.name.native(), c.is_folder);
    if (!n) return;
    const bool came = c.kind == FolderChange::Kind::appeared;
    const auto known = listed_.runs.find(RunKey{c.folder, n->sequence});
    if (!came && known == listed_.runs.end()) return;
    Watched& run = came ? run_of(listed_.runs, c.folder, *n) : known->second;
    const bool was = run.numbers.contains(n->number);
    if (came) {
      run.numbers.add(n->number);
    } else if (run.numbers.shared(n->number)) {
      // Another entry may carry it still: only a listing can tell.
      run.numbers.set_carriers(n->number, carriers(c.folder, *n));
    } else {
      run.numbers.remove(n->number);
    }
    if (run.numbers.contains(n->number) != was) {
      compare_one(run.numbers, n->number, was, frames_of(run), teller(run));
    }
    if (came) note(run, n->number);
  }

  // The entries of the folder that carry the number in the sequence, as it holds them now.
  std::uint32_t carriers(const std::filesystem::path& folder, const Numbered& n) {
    std::uint32_t count = 0;
    // A folder gone or unreadable by now carries only what was seen of it.
    (void)fs_.list_entries(folder, [&](const FolderEntry& e) {
      const std::optional<Numbered> m = numbered(folder, e.native, e.is_folder);
      if (m && m->number == n.number && m->sequence == n.sequence) ++count;
    });
    return count;
  }

  void folder_came(const std::filesystem::path& path) {
    Listed found;
    scan(path, found);
    take_over(found);
  }

  // Forgets the folders that are `gone`, and the runs in them, telling their frames as going;
  // with both ends given, a run waited for is kept, its frames missing.
  void forget(const std::function<bool(const std::filesystem::path&)>& gone) {
    for (auto it = listed_.folders.begin(); it != listed_.folders.end();) {
      if (!gone(*it)) {
        ++it;
        continue;
      }
      watch_.forget(*it);
      it = listed_.folders.erase(it);
    }
    for (auto it = listed_.runs.begin(); it != listed_.runs.end();) {
      if (!gone(it->first.folder)) {
        ++it;
        continue;
      }
      Watched& run = it->second;
      compare_numbers(run.numbers, PresentNumbers{}, frames_of(run), teller(run));
      // A render waited for stays missing until its folder comes back.
      if (run.waited && frames_.bounded()) {
        run.numbers = PresentNumbers{};
        ++it;
      } else {
        it = listed_.runs.erase(it);
      }
    }
  }

  void folder_went(const std::filesystem::path& gone) {
    forget([&](const std::filesystem::path& path) { return within(path, gone); });
  }

  std::uint64_t missing_in(const std::filesystem::path& folder) const {
    std::uint64_t missing = 0;
    for (const auto& [key, run] : listed_.runs) {
      if (key.folder == folder) missing += run.missing;
    }
    return missing;
  }

  void tell_turn(const std::filesystem::path& root, FolderTurn turn) {
    const std::string shown = fs_.display_text(root);
    write_folder_turn(out_, form_, shown, turn, missing_in(root));
    const std::string_view form = turn == FolderTurn::gone
                                      ? tr("the folder %1 went; watching for it to come back")
                                      : tr("the folder %1 came back; watching it again");
    err_ << "qvn-check: " << format(form, {shown_text(shown)}) << '\n';
  }

  // A folder given went, deleted or renamed away (render managers wipe one before rendering
  // into it again): its frames go, and the folder it was in is watched for its return.
  void root_went(const std::filesystem::path& root) {
    if (!listed_.folders.contains(root)) return;
    const std::optional<std::filesystem::path> parent = returns_.went(root);
    if (!parent) return;
    forget([&](const std::filesystem::path& path) { return within(path, root); });
    tell_turn(root, FolderTurn::gone);
    if (returns_.awaited_in(*parent) == 1 && !listed_.folders.contains(*parent)) {
      if (const FsStatus s = watch_.watch(*parent); !s.ok()) {
        tell(*parent, tr("cannot watch %1: %2"), s);
        failed_ = true;
        return;
      }
    }
    // Made again before the folder it was in was watched, it is back already.
    std::string none;
    if (fs_.read_file(root, 0, none).code != FsCode::not_found) come_back(root);
  }

  // A folder made in the parent of a folder gone: that folder, back.
  bool came_back(const FolderChange& c) {
    const std::optional<std::filesystem::path> root = returns_.brought_back(c.folder, c.name);
    if (root) come_back(*root);
    return root.has_value();
  }

  void come_back(const std::filesystem::path& root) {
    const std::filesystem::path& parent = returns_.parent_of(root);
    if (returns_.awaited_in(parent) == 1 && !listed_.folders.contains(parent)) {
      watch_.forget(parent);
    }
    returns_.back(root);
    tell_turn(root, FolderTurn::back);
    Listed found;
    failed_ = !scan(root, found) || failed_;
    take_over(found);
  }

  // The system lost changes: every folder is listed again, and what differs told.
  void rescan() {
    Listed now;
    for (const std::filesystem::path& root : roots_) {
      if (!returns_.gone(root)) scan(root, now);
    }
    forget([&](const std::filesystem::path& folder) { return !now.folders.contains(folder); });
    // A run whose last entry went while the changes were lost.
    for (auto& [key, run] : listed_.runs) {
      if (!now.runs.contains(key))
        now.runs.try_emplace(key, Watched{run.folder, run.pattern, {}, 0, run.waited});
    }
    take_over(now);
  }

  // Runs just listed, in place of what was known of them (a folder listed in the first walk may
  // be told as coming all the same), telling what differs.
  void take_over(Listed& found) {
    listed_.folders.merge(found.folders);
    for (auto& [key, run] : found.runs) {
      const auto known = listed_.runs.find(key);
      const bool was_known = known != listed_.runs.end();
      // Compared as the run was: once it holds numbers, waiting changes nothing of its span.
      const bool waited = run.waited;
      run.waited = was_known && known->second.waited;
      if (was_known) run.missing = known->second.missing;
      compare_numbers(was_known ? known->second.numbers : PresentNumbers{}, run.numbers,
                      frames_of(run), teller(run));
      run.waited = run.waited || waited;
      listed_.runs.insert_or_assign(key, std::move(run));
    }
  }

  const CheckOptions& o_;
  FileSystem& fs_;
  FolderWatch& watch_;
  NameFeed feed_;
  Output& err_;
  NoSink nothing_;
  Output out_;
  WatchLineForm form_;
  WatchedFrames frames_;
  Listed listed_;
  std::vector<std::filesystem::path> roots_;  // the folders given, one an argument
  FolderReturns returns_;
  bool failed_ = false;  // a folder could not be watched again: the watch ends
  std::map<std::filesystem::path, const Selection*>
      selected_;      // a root whose pattern names a sequence
  std::string utf8_;  // a name converted, for its sequence
};

}  // namespace

bool follow_folders(const CheckOptions& o, const Selections& selections, System& system,
                    Output& err) {
  FsStatus error;
  const std::unique_ptr<FolderWatch> watch = system.folder_watch(error);
  if (!watch) {
    err << "qvn-check: " << trf("cannot watch: %1", {error.reason}) << '\n';
    return false;
  }
  Watcher watcher(o, selections, system, *watch, err);
  // A watch blind to a folder could not tell when the frames are all there.
  return watcher.start() && watcher.follow();
}

}  // namespace qvn::cli
