#include "cli/command.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "check/name_feed.h"
#include "check/report_file.h"
#include "cli/encoded_sink.h"
#include "cli/exit_status.h"
#include "cli/explain.h"
#include "cli/few_numbers.h"
#include "cli/frame_list_report.h"
#include "cli/frames.h"
#include "cli/json_report.h"
#include "cli/listed_folders.h"
#include "cli/merge.h"
#include "cli/messages.h"
#include "cli/name_list.h"
#include "cli/option_table.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/read_ahead.h"
#include "cli/sequence_selection.h"
#include "cli/shard_entries.h"
#include "cli/standard_output_file.h"
#include "cli/text_report.h"
#include "cli/tree_walk.h"
#include "cli/unfound_frames.h"
#include "cli/watch.h"
#include "resources/version.h"

namespace qvn::cli {
namespace {

constexpr int kError = static_cast<int>(ExitStatus::error);

// A file being written whole: the sink remembers the first failure.
class WriterSink final : public Sink {
 public:
  explicit WriterSink(FileWriter& writer) : writer_(writer) {}
  bool write(std::string_view bytes) override {
    if (status_.ok()) status_ = writer_.write(bytes);
    return status_.ok();
  }
  const FsStatus& status() const { return status_; }

 private:
  FileWriter& writer_;
  FsStatus status_;
};

bool is_sub_folder(const FolderEntry& e) {
  return e.is_folder && !is_dots(e.native);
}

// Takes everything and keeps nothing, for -q.
class NoSink final : public Sink {
 public:
  bool write(std::string_view /*bytes*/) override { return true; }
};

// Keeps one folder's gaps for the report file; the rest is told by the checker.
class StatusOnly final : public Report {
 public:
  void folder(const CheckedFolder& folder) override { gaps = folder.check.gaps; }
  void finish(ExitStatus /*status*/) override {}
  std::vector<NumberRange> gaps;
};

// The names that carry one number in byte order, so the output does not hang on listing order.
void sort_duplicate_names(FolderCheck& check) {
  const auto sort_run = [](RunCheck& run) {
    for (Duplicate& d : run.duplicates) std::sort(d.names.begin(), d.names.end());
  };
  sort_run(check);
  for (Sequence& s : check.sequences) sort_run(s.check);
}

// What a person at a terminal sees while the run goes on: the progress line, and the text handed
// over folder by folder. Each is none where nobody watches it.
struct Watched {
  Progress* progress = nullptr;
  Output* out = nullptr;  // standard output, where it is a terminal
  Output* err = nullptr;  // standard error, likewise
};

// Checks folders or listed names and hands each folder's findings to the report, telling on
// standard error what went wrong; keeps the most serious status.
class Checker {
 public:
  Checker(const CheckOptions& options, Pacer& pacer, Report& report, Output& err,
          Watched watched = {})
      : options_(options), pacer_(pacer), report_(report), err_(err), watched_(watched) {}

  void folder(const std::string& path, FolderCheck check, const Selection* selection = nullptr,
              ShardEntries* shard = nullptr, bool holds_folders = false) {
    sort_duplicate_names(check);
    // A walk's folder that holds only folders is where renders are kept, not a render pass; a
    // listing names the same tree.
    const bool walked = options_.recursive || options_.names.has_value();
    const bool branch = holds_folders && walked && check.serial_count == 0;
    if (!branch) {
      miss_unfound_frames(check, options_.settings, selection ? &selection->pattern : nullptr);
    }
    if (options_.frames) {
      keep_listed_frames(check, options_.settings.sequences, *options_.frames,
                         options_.frames_bound);
    }
    const ExitStatus status = status_of(check, options_.settings.sequences);
    tell_problems(path, check);
    report_.folder(CheckedFolder{path, check, status,
                                 selection ? std::string_view(selection->name) : std::string_view(),
                                 shard});
    status_ = more_serious(status_, status);
    show_folder();
  }
  ExitStatus status() const { return status_; }
  const CheckSettings& settings() const { return options_.settings; }
  Pacer& pacer() { return pacer_; }
  bool shard() const { return options_.shard; }
  // Where -v tells each name's number; none without it.
  Output* explain() { return options_.explain ? &err_ : nullptr; }
  Progress* progress() const { return watched_.progress; }

 private:
  // The folder's text goes to the terminal now, where the progress line stood.
  void show_folder() {
    if (watched_.progress != nullptr) watched_.progress->erase();
    for (Output* live : {watched_.err, watched_.out}) {
      if (live != nullptr) live->flush();
    }
    if (watched_.progress != nullptr) watched_.progress->folder_done();
  }
  void tell_problems(const std::string& path, const FolderCheck& check) {
    if (!check.listing.ok()) {
      err_ << "qvn-check: " << trf("cannot list %1: %2", {shown_text(path), check.listing.reason})
           << '\n';
      return;
    }
    const std::string shown = shown_text(path);
    if (!options_.settings.sequences) {
      tell_run(shown, check);
      return tell_few_numbers(shown, check);
    }
    for (const Sequence& s : check.sequences) {
      tell_run(shown + ": " + shown_text(sequence_pattern(s)), s.check);
    }
  }
  void tell_run(const std::string& what, const RunCheck& run) {
    if (run.outcome == RunCheck::Outcome::too_many && options_.frames && !options_.frames_bound) {
      // Only a stepped list of frames is too long where gaps have no bound.
      err_ << "qvn-check: "
           << trf("%1: %2 missing frames off the step, more than %3 to list",
                  {what, std::to_string(run.missing_count), std::to_string(kMostSpelledFrames)})
           << '\n';
    } else if (run.outcome == RunCheck::Outcome::too_many) {
      err_ << "qvn-check: "
           << trf("%1: %2 missing numbers, more than %3 to list one by one (--ranges or --json "
                  "lists them as gaps)",
                  {what, std::to_string(run.missing_count), std::to_string(kMaxMissing)})
           << '\n';
    } else if (run.outcome == RunCheck::Outcome::too_large) {
      err_ << "qvn-check: "
           << trf("%1: numbers too large to hold exactly (beyond 64-bit integers, or so once "
                  "counted in the run's smallest decimal unit)",
                  {what})
           << '\n';
    }
  }

  // A version read for the frame (shot_v002.0001.exr gives 2): told, the answer left as it is.
  void tell_few_numbers(const std::string& what, const RunCheck& run) {
    if (options_.quiet || !hints_few_numbers(options_.settings, options_.frames.has_value())) {
      return;
    }
    const std::optional<std::uint64_t> distinct = few_numbers(run);
    if (!distinct) return;
    const std::string count = std::to_string(run.serial_count);
    // "carry 1 different numbers" reads badly: one number has words of its own.
    err_ << "qvn-check: "
         << (*distinct == 1
                 ? trf("%1: all %2 entries carry one number under the leading rule, which reads "
                       "a name's first digits (a version such as v002); --rule frame or "
                       "--sequences reads the frame number before the extension",
                       {what, count})
                 : trf("%1: %2 entries carry %3 different numbers under the leading rule, which "
                       "reads a name's first digits (a version such as v002); --rule frame or "
                       "--sequences reads the frame number before the extension",
                       {what, count, std::to_string(*distinct)}))
         << '\n';
  }

  const CheckOptions& options_;
  Pacer& pacer_;
  Report& report_;
  Output& err_;
  Watched watched_;
  ExitStatus status_ = ExitStatus::no_numbers;
};

// One folder's check, made on the thread that reads it: it shares nothing with another folder's
// (a pacer of its own, which serves nothing, as the command's does not).
class FolderCheckWork final : public FolderWork {
 public:
  FolderCheckWork(const CheckSettings& settings, FileSystem& fs)
      : check_(settings, pacer_), feed_(settings, fs) {}
  void entry(const FolderEntry& e) override {
    ++entries;
    holds_folders = holds_folders || is_sub_folder(e);
    feed_.add(check_, e);
  }
  void end(const FsStatus& listing) override {
    result = check_.finish();
    result.listing = listing;
  }
  FolderCheck result;
  std::uint64_t entries = 0;  // for the progress line, which counts them when the folder is in
  bool holds_folders = false;

 private:
  Pacer pacer_;
  NameCheck check_;
  NameFeed feed_;
};

// Each folder of a walk checked on its own, by its entries' UTF-8 names.
class FolderVisitor final : public TreeVisitor {
 public:
  FolderVisitor(System& system, Checker& checker)
      : system_(system),
        checker_(checker),
        check_(checker.settings(), checker.pacer()),
        feed_(checker.settings(), system.file_system()) {}
  void begin_folder(const std::filesystem::path& folder) override {
    if (checker_.explain() != nullptr || checker_.shard()) {
      begin_folder(system_.file_system().display_text(folder));
    }
  }
  void begin_folder(const std::string& shown) {
    folder_ = shown;
    if (checker_.shard()) shard_.emplace(shown);
  }
  // The entries that fit `selection`'s pattern, alone, from here on; every entry again for none.
  void select(const Selection* selection) { selection_ = selection; }
  void entry(const FolderEntry& entry) override {
    if (Progress* progress = checker_.progress()) progress->entry();
    holds_folders_ = holds_folders_ || is_sub_folder(entry);
    const std::optional<Extracted> e = selection_ ? fit(entry) : feed_.add(check_, entry);
    if (shard_ && e) {
      std::string scratch;
      shard_->add(system_.file_system().name_utf8(entry.native, scratch), *e);
    }
    if (Output* out = checker_.explain()) {
      std::string scratch;
      const std::string_view name = system_.file_system().name_utf8(entry.native, scratch);
      const std::string_view pattern = selection_ ? selection_->name : std::string_view();
      tell_name(*out, folder_, {name, feed_.passes_over(entry.is_folder), e, pattern},
                checker_.settings().rule);
    }
  }
  // Lists a folder that no walk reaches, into this visitor.
  FsStatus list(const std::filesystem::path& folder) {
    return feed_.list(folder, [this](const FolderEntry& e) { entry(e); });
  }
  void end_folder(const std::filesystem::path& folder, const FsStatus& listing) override {
    end_folder(system_.file_system().display_text(folder), listing);
  }
  // Names told one by one must come in order, a shard's entries are kept by the folder's end,
  // and the conversion to code page 932 serves one thread at a time: those checks stay here.
  std::unique_ptr<FolderWork> work_for() override {
    if (checker_.explain() != nullptr || checker_.shard() || feed_.converts()) return nullptr;
    return std::make_unique<FolderCheckWork>(checker_.settings(), system_.file_system());
  }
  void end_work(const std::filesystem::path& folder, FolderWork& work) override {
    auto& done = dynamic_cast<FolderCheckWork&>(work);
    if (Progress* progress = checker_.progress()) progress->entries(done.entries);
    checker_.folder(system_.file_system().display_text(folder), std::move(done.result), nullptr,
                    nullptr, done.holds_folders);
  }
  // The same for a folder shown as the user gave it.
  void end_folder(const std::string& shown, const FsStatus& listing) {
    FolderCheck result = check_.finish();
    result.listing = listing;
    if (selection_ == nullptr) {
      checker_.folder(shown, std::move(result), nullptr, shard_ ? &*shard_ : nullptr,
                      std::exchange(holds_folders_, false));
      shard_.reset();
      return;
    }
    holds_folders_ = false;
    if (!named_entry_) return checker_.folder(shown, std::move(result), selection_);
    // The argument names an entry that could not be opened, so it is that entry after all.
    named_entry_ = false;
    checker_.folder(selection_->argument, FolderCheck{{}, selection_->absent, {}, {}});
  }

 private:
  // A file whose name fits the pattern; no folder is a frame.
  std::optional<Extracted> fit(const FolderEntry& entry) {
    const std::string_view name = system_.file_system().name_utf8(entry.native, name_);
    named_entry_ = named_entry_ || name == selection_->name;
    std::optional<Extracted> e;
    if (!entry.is_folder) e = fit_pattern(selection_->pattern, name);
    check_.add(name, e, feed_.counts_empty(entry, e));
    return e;
  }

  System& system_;
  Checker& checker_;
  NameCheck check_;
  NameFeed feed_;
  std::string folder_;  // the folder being listed, as shown, for -v
  const Selection* selection_ = nullptr;
  bool named_entry_ = false;    // the folder of selection_ holds an entry of the pattern's name
  bool holds_folders_ = false;  // the folder being listed holds a folder
  std::string name_;            // scratch for a name in UTF-8
  std::optional<ShardEntries> shard_;
};

void check_folders(const CheckOptions& o, const Selections& selections, System& system,
                   Checker& checker) {
  FileSystem& fs = system.file_system();
  FolderVisitor visitor(system, checker);
  for (std::size_t i = 0; i < o.folders.size(); ++i) {
    const std::optional<Selection>& selection = selections.by_argument[i];
    const std::string& folder = selection ? selection->folder : o.folders[i];
    const std::filesystem::path path = system.path_of(folder);
    visitor.select(selection ? &*selection : nullptr);
    if (o.recursive) {
      walk_tree(fs, path, visitor);
    } else {
      visitor.begin_folder(folder);
      visitor.end_folder(folder, visitor.list(path));
    }
  }
}

// Reads the whole listing into one check per folder; false (having told why) when it cannot.
bool read_listing(const CheckOptions& o, System& system, Pacer& pacer, ListedFolders& folders,
                  Output& err, Progress* progress) {
  Output* const explain = o.explain ? &err : nullptr;
  std::string reason;
  const std::unique_ptr<Source> source = system.open_listing(*o.names, reason);
  if (!source) {
    err << "qvn-check: " << trf("cannot read %1: %2", {shown_text(*o.names), reason}) << '\n';
    return false;
  }
  ListingFolders taken(o, system.file_system(), pacer, system.path_separators(), explain);
  const NameListFormat format{o.null_separated ? '\0' : '\n', system.path_separators()};
  const NameListStatus read = read_name_list(*source, format, [&](const ListedPath& p) {
    if (progress != nullptr) progress->entry();
    taken.take(p);
  });
  taken.finish();
  folders = std::move(taken.folders());
  if (read.ok) return true;
  if (read.line == 0) {
    err << "qvn-check: " << trf("cannot read %1: %2", {shown_text(*o.names), read.reason}) << '\n';
  } else {
    err << "qvn-check: "
        << cli::format(o.null_separated ? tr("%1: name %2: %3") : tr("%1: line %2: %3"),
                       {shown_text(*o.names), std::to_string(read.line), read.reason})
        << '\n';
  }
  return false;
}

// Each listed folder, in the order a walk would reach them.
void check_listed(ListedFolders& folders, std::string_view separators, Checker& checker) {
  std::vector<std::string> order;
  order.reserve(folders.size());
  for (const auto& [folder, listed] : folders) order.push_back(folder);
  std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    return walk_order(a, b, separators);
  });
  for (const std::string& folder : order) {
    ListedFolder& listed = folders.at(folder);
    checker.folder(listed.shown, listed.check.finish(), nullptr, listed.shard.get(),
                   listed.has_subfolders);
  }
}

void tell_no_numbers(const CheckOptions& o, Output& err) {
  if (o.quiet) return;
  const bool one = o.folders.size() == 1 && !o.recursive;
  err << "qvn-check: "
      << (one ? trf("no entry of %1 yields a number", {shown_text(o.folders.front())})
              : std::string(tr("no entry yields a number")))
      << '\n';
}

// A write that ran out of memory says so, as every other allocation failure does.
void tell_write_failure(Output& err, const std::string& output, const FsStatus& s) {
  if (s.code == FsCode::out_of_memory) {
    err << "qvn-check: " << tr("out of memory") << '\n';
    return;
  }
  err << "qvn-check: " << trf("cannot write %1: %2", {shown_text(output), s.reason}) << '\n';
}

void tell_standard_output_failure(Output& err, const Output& out) {
  err << "qvn-check: " << trf("cannot write to standard output: %1", {out.failure()}) << '\n';
}

// The progress line where a person watches standard error: not with -q, which asks for
// nothing, nor with -v, whose lines there show the run going on.
std::unique_ptr<Progress> progress_for(const CheckOptions& o, System& system) {
  if (o.quiet || o.explain || !system.standard_error_is_terminal()) return nullptr;
  return std::make_unique<Progress>(system.standard_error(), system.progress_delay());
}

// The window program's report file, for one folder without the command's own findings: with
// nothing missing, or no number found, the folder line alone.
ExitStatus write_report_file(const CheckOptions& o, System& system, Output& err) {
  FileSystem& fs = system.file_system();
  std::filesystem::path folder;
  std::filesystem::path target;
  const bool to_standard_output = *o.output == kStandardOutputName;
  NoSink nothing;
  StandardOutputFile standard_output(fs, o.quiet ? nothing : system.standard_output());
  FileSystem& report_fs = to_standard_output ? standard_output : fs;
  if (const FsStatus s =
          to_standard_output ? FsStatus{} : fs.full_path(system.path_of(*o.output), target);
      !s.ok()) {
    tell_write_failure(err, *o.output, s);
    return ExitStatus::error;
  }
  Pacer pacer;
  StatusOnly status_only;
  std::unique_ptr<Progress> progress = progress_for(o, system);
  Checker checker(o, pacer, status_only, err, Watched{progress.get()});
  FolderVisitor visitor(system, checker);
  // A folder whose path cannot be made full cannot be listed either.
  FsStatus listing = fs.full_path(system.path_of(o.folders.front()), folder);
  if (listing.ok()) {
    listing = visitor.list(folder);
  }
  visitor.end_folder(o.folders.front(), listing);
  progress.reset();
  if (checker.status() == ExitStatus::no_numbers) tell_no_numbers(o, err);
  // The file describes this run whatever it found, so that no earlier report passes for it; a
  // run that could not be made leaves the earlier one as it was.
  if (checker.status() == ExitStatus::error) return ExitStatus::error;
  const ReportWrite written =
      write_report(report_fs, target, fs.cp932_text(folder), status_only.gaps, pacer);
  if (!written.ok()) {
    tell_write_failure(err, *o.output, written.status);
    return ExitStatus::error;
  }
  return checker.status();
}

bool to_standard_output(const CheckOptions& o) {
  return !o.output || *o.output == kStandardOutputName;
}

// Checks what the options name and reports it through `out_sink`; none when the report could
// not be made whole (told on `err`). A listing is read whole first, so that a bad line leaves
// no output begun.
std::optional<ExitStatus> check_all(const CheckOptions& o, const Selections& selections,
                                    System& system, Sink& out_sink, Output& err, Merge* merge) {
  Pacer pacer;
  std::unique_ptr<Progress> progress = progress_for(o, system);
  Progress* const shown = progress.get();
  ListedFolders listed;
  if (o.names && merge == nullptr && !read_listing(o, system, pacer, listed, err, shown)) {
    return std::nullopt;
  }
  NoSink nothing;
  Output out(o.quiet ? nothing : out_sink);
  std::unique_ptr<Report> report;
  const bool several = o.folders.size() > 1 || o.recursive || o.names;
  if (o.json) {
    report = std::make_unique<JsonReport>(out, o);
  } else if (o.frame_list) {
    report = std::make_unique<FrameListReport>(out, o, several);
  } else {
    report = std::make_unique<TextReport>(out, o, several);
  }
  const bool to_terminal =
      to_standard_output(o) && !o.quiet && system.standard_output_is_terminal();
  const Watched watched{shown, to_terminal ? &out : nullptr,
                        system.standard_error_is_terminal() ? &err : nullptr};
  Checker checker(o, pacer, *report, err, watched);
  if (merge != nullptr) {
    merge->each_folder([&](const std::string& folder, FolderCheck check, bool holds_folders) {
      checker.folder(folder, std::move(check), nullptr, nullptr, holds_folders);
    });
  } else if (o.names) {
    check_listed(listed, system.path_separators(), checker);
  } else {
    check_folders(o, selections, system, checker);
  }
  progress.reset();
  report->finish(checker.status());
  if (!out.flush()) {
    // A file's own failure is told with its reason where it is committed.
    if (!o.output) tell_standard_output_failure(err, out);
    return std::nullopt;
  }
  if (checker.status() == ExitStatus::no_numbers) tell_no_numbers(o, err);
  return checker.status();
}

// The check the options ask for, or the merge of shard documents where `merge` is given.
ExitStatus run(const CheckOptions& o, const Selections& selections, System& system,
               TextEncoding encoding, Output& err, Merge* merge = nullptr) {
  if (o.output && !o.json) return write_report_file(o, system, err);
  if (to_standard_output(o)) {
    // JSON is UTF-8 wherever it goes.
    EncodedSink out(system.standard_output(), system.file_system(),
                    o.json ? TextEncoding::utf8 : encoding);
    return check_all(o, selections, system, out, err, merge).value_or(ExitStatus::error);
  }
  FileSystem& fs = system.file_system();
  std::filesystem::path target;
  std::unique_ptr<FileWriter> writer;
  FsStatus s = fs.full_path(system.path_of(*o.output), target);
  if (s.ok()) s = fs.open_writer(target, writer);
  if (!s.ok()) {
    tell_write_failure(err, *o.output, s);
    return ExitStatus::error;
  }
  WriterSink sink(*writer);
  const std::optional<ExitStatus> status = check_all(o, selections, system, sink, err, merge);
  if (!status && sink.status().ok()) return ExitStatus::error;  // the writer goes uncommitted
  if (sink.status().ok()) s = writer->commit();
  if (!sink.status().ok() || !s.ok()) {
    tell_write_failure(err, *o.output, sink.status().ok() ? s : sink.status());
    return ExitStatus::error;
  }
  return *status;
}

}  // namespace

// About a second, or what QVN_PROGRESS_DELAY_MS says, on every platform.
std::chrono::steady_clock::duration System::progress_delay() {
  return cli::progress_delay(std::getenv("QVN_PROGRESS_DELAY_MS"));
}

int run_qvn_check(const std::vector<std::string>& args, System& system) {
  EncodedSink err_sink(system.standard_error(), system.file_system(), system.text_encoding());
  Output err(err_sink);
  try {
    const ParsedOptions parsed = parse_options(args);
    if (!parsed.options) {
      err << "qvn-check: " << parsed.error << '\n' << tr("Try 'qvn-check --help'.") << '\n';
      return kError;
    }
    CheckOptions o = *parsed.options;
    const TextEncoding encoding = o.encoding.value_or(system.text_encoding());
    err_sink.set_encoding(encoding);
    if (o.help || o.version) {
      EncodedSink out_sink(system.standard_output(), system.file_system(), encoding);
      Output out(out_sink);
      out << (o.help ? usage_text() : std::string("qvn-check (Quorvane) ") + QVN_VERSION + "\n");
      if (out.flush()) return 0;
      tell_standard_output_failure(err, out);
      return kError;
    }
    if (o.merge) {
      std::optional<Merge> merge = read_merge(o, system, err);
      return static_cast<int>(
          merge ? run(merge->options, Selections{}, system, encoding, err, &*merge)
                : ExitStatus::error);
    }
    const Selections selections = select_sequences(o, system);
    if (!selections.error.empty()) {
      err << "qvn-check: " << selections.error << '\n' << tr("Try 'qvn-check --help'.") << '\n';
      return kError;
    }
    // A watch ends in the report of the moment, as a check run then would make it.
    const bool watched = !o.watch || follow_folders(o, selections, system, err);
    const ExitStatus status = run(o, selections, system, encoding, err);
    if (!watched) return kError;
    return static_cast<int>(o.shard ? part_status(status) : status);
  } catch (const std::bad_alloc&) {
    err.drop_unfinished_line();
    err << "qvn-check: " << tr("out of memory") << '\n';
  } catch (const std::exception& e) {
    err.drop_unfinished_line();
    err << "qvn-check: " << e.what() << '\n';
  }
  return kError;
}

}  // namespace qvn::cli
