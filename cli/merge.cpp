#include "cli/merge.h"

#include "cli/messages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "check/entry_names.h"
#include "check/name_feed.h"
#include "cli/json_reader.h"
#include "cli/json_report.h"
#include "cli/name_list.h"
#include "cli/shard_entries.h"
#include "cli/text_report.h"
#include "resources/version.h"

namespace qvn::cli {

using Kind = JsonValue::Kind;
using Names = std::unordered_set<std::string>;

namespace {

// What a check is made with: documents that differ in any of these were not made alike.
constexpr std::array<std::string_view, 6> kCheckKeys = {"rule",      "positions",  "expected",
                                                        "sequences", "duplicates", "shard"};

bool read_whole(System& system, const std::string& file, std::string& text, Output& err) {
  std::string reason;
  const std::unique_ptr<Source> source = system.open_listing(file, reason);
  SourceRead got;
  std::array<char, std::size_t{64} * 1024> piece{};
  while (source && (got = source->read(piece)).ok && got.bytes > 0) {
    text.append(piece.data(), got.bytes);
  }
  if (source && got.ok) return true;
  err << "qvn-check: "
      << trf("cannot read %1: %2", {shown_text(file), source ? got.reason : reason}) << '\n';
  return false;
}

// The bytes of a text field: the exact ones beside it where they are not UTF-8.
std::optional<std::string> text_of(const JsonValue& object, std::string_view name) {
  if (const JsonValue* hex = object.find(std::string(name) + "_hex")) {
    if (!hex->is(Kind::text) || hex->text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex->text.size(); i += 2) {
      unsigned byte = 0;
      const char* const at = hex->text.data() + i;
      if (std::from_chars(at, at + 2, byte, 16).ptr != at + 2) return std::nullopt;
      bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
  }
  const JsonValue* text = object.find(name);
  if (text == nullptr || !text->is(Kind::text)) return std::nullopt;
  return text->text;
}

// A number's text; none for anything else, which no run writes where a number stands.
std::optional<std::string> number_text(const JsonValue* v) {
  if (v != nullptr && v->is(Kind::integer)) return std::to_string(v->integer);
  if (v == nullptr || !v->is(Kind::real)) return std::nullopt;
  std::array<char, 64> buffer{};
  const char* const end =
      std::to_chars(buffer.begin(), buffer.end(), v->real, std::chars_format::fixed).ptr;
  return std::string(static_cast<const char*>(buffer.data()), end);
}

// "--NAME=NUMBER" for the number `v` where there is one, into `args`; false where `v` is there
// but no number.
bool number_argument(const char* name, const JsonValue* v, std::vector<std::string>& args) {
  if (v == nullptr || v->is(Kind::null)) return true;
  const std::optional<std::string> text = number_text(v);
  if (text) args.push_back(std::string("--") + name + "=" + *text);
  return text.has_value();
}

const JsonValue* member(const JsonValue& object, std::string_view key, Kind kind) {
  const JsonValue* v = object.is(Kind::object) ? object.find(key) : nullptr;
  return v != nullptr && v->is(kind) ? v : nullptr;
}

// The command line that makes the documents' check, with this command's forms of output; none
// where a number of the check is no number.
std::optional<std::vector<std::string>> check_arguments(const JsonValue& doc, const CheckOptions& o,
                                                        const std::vector<std::string>& folders) {
  std::vector<std::string> args;
  if (const JsonValue* rule = member(doc, "rule", Kind::text))
    args.push_back("--rule=" + rule->text);
  if (const JsonValue* positions = member(doc, "positions", Kind::object)) {
    for (const char* end : {"from", "to"}) {
      if (!number_argument(end, positions->find(end), args)) return std::nullopt;
    }
  }
  const JsonValue* expected = member(doc, "expected", Kind::object);
  const JsonValue* frames =
      expected != nullptr ? member(*expected, "frames", Kind::array) : nullptr;
  if (frames != nullptr) {
    std::string list;
    for (const JsonValue& span : frames->items) {
      const std::optional<std::string> first = number_text(span.find("first"));
      const std::optional<std::string> last = number_text(span.find("last"));
      const std::optional<std::string> step = number_text(span.find("step"));
      if (!first || !last || !step) return std::nullopt;
      list += (list.empty() ? "" : ",") + *first + "-" + *last + "x" + *step;
    }
    args.push_back("--frames=" + list);
  } else if (expected != nullptr) {
    for (const char* end : {"first", "last"}) {
      if (!number_argument(end, expected->find(end), args)) return std::nullopt;
    }
  }
  const auto flag = [&](const JsonValue* v, const char* arg) {
    if (v != nullptr && v->boolean) args.emplace_back(arg);
  };
  flag(member(doc, "sequences", Kind::boolean), "--sequences");
  flag(member(doc, "duplicates", Kind::boolean), "--duplicates");
  if (const JsonValue* shard = member(doc, "shard", Kind::object)) {
    flag(member(*shard, "recursive", Kind::boolean), "--recursive");
  }
  const auto given = [&](bool on, const char* arg) {
    if (on) args.emplace_back(arg);
  };
  given(o.json, "--json");
  given(o.frame_list, "--frame-list");
  given(o.ranges, "--ranges");
  given(o.quiet, "--quiet");
  if (o.output) args.push_back("--output=" + *o.output);
  if (const std::optional<std::string> names = text_of(doc, "names")) {
    args.push_back("--names=" + *names);
    return args;
  }
  args.emplace_back("--");
  args.insert(args.end(), folders.begin(), folders.end());
  return args;
}

}  // namespace

// Reads the documents one by one into one check per folder.
class MergeReader {
 public:
  MergeReader(const CheckOptions& o, System& system, Output& err)
      : o_(o), system_(system), err_(err) {}

  // Each document is taken in and let go before the next is read, but for the entries that
  // wait until every folder is known.
  std::optional<Merge> run() {
    for (const std::string& file : o_.folders) {
      std::optional<JsonValue> doc = read_document(file);
      if (!doc || !alike(*doc, file)) return std::nullopt;
      if (!first_ && !merged_options(*doc)) return std::nullopt;
      if (!first_) first_ = header_of(*doc);
      if (!take_folders(*doc, file)) return std::nullopt;
    }
    if (!take_held()) return std::nullopt;
    order_folders(first_->find("names") != nullptr);
    return std::move(merge_);
  }

 private:
  bool refuse(const std::string& file, const std::string& why) {
    err_ << "qvn-check: " << shown_text(file) << ": " << why << '\n';
    return false;
  }

  std::optional<JsonValue> read_document(const std::string& file) {
    std::string text;
    if (!read_whole(system_, file, text, err_)) return std::nullopt;
    JsonRead read = read_json(text);
    if (!read.value) {
      refuse(file, trf("not a JSON document: %1", {read.error}));
      return std::nullopt;
    }
    const JsonValue& doc = *read.value;
    const JsonValue* program = member(doc, "program", Kind::text);
    const JsonValue* schema = member(doc, "schema", Kind::integer);
    const JsonValue* version = member(doc, "version", Kind::text);
    if (program == nullptr || program->text != "qvn-check" || schema == nullptr ||
        version == nullptr || member(doc, "folders", Kind::array) == nullptr) {
      refuse(file, std::string(tr("not a document of qvn-check --json")));
      return std::nullopt;
    }
    if (schema->integer != kJsonSchema || version->text != QVN_VERSION) {
      refuse(file, trf("written by qvn-check %1 in schema %2; this is %3, schema %4: merge "
                       "documents of one version",
                       {version->text, std::to_string(schema->integer), QVN_VERSION,
                        std::to_string(kJsonSchema)}));
      return std::nullopt;
    }
    if (member(doc, "shard", Kind::object) == nullptr) {
      refuse(file, std::string(tr("written without --shard, so it holds no entries to merge")));
      return std::nullopt;
    }
    return std::move(read.value);
  }

  // The document without its folders, all that later documents are held against.
  static JsonValue header_of(JsonValue& doc) {
    JsonValue header;
    header.kind = Kind::object;
    for (const JsonValue& m : doc.items) {
      if (m.key != "folders") header.items.push_back(m);
    }
    return header;
  }

  // Whether `doc` was made with the same check as the documents before it.
  bool alike(const JsonValue& doc, const std::string& file) {
    if (!first_) return true;
    const JsonValue& first = *first_;
    for (const std::string_view key : kCheckKeys) {
      const JsonValue* a = first.find(key);
      const JsonValue* b = doc.find(key);
      if ((a == nullptr) != (b == nullptr) || (a != nullptr && !(*a == *b))) {
        return refuse(file, trf("made with other options than %1 (%2 differs); merge documents "
                                "made alike",
                                {shown_text(o_.folders.front()), key}));
      }
    }
    if ((first.find("names") == nullptr) != (doc.find("names") == nullptr)) {
      return refuse(file, std::string(tr("one of a listing and one of folders do not merge")));
    }
    return true;
  }

  bool merged_options(const JsonValue& first) {
    std::vector<std::string> shown;
    for (const JsonValue& folder : first.find("folders")->items) {
      if (std::optional<std::string> path = text_of(folder, "path")) shown.push_back(*path);
    }
    if (shown.empty()) shown.emplace_back(".");
    const std::optional<std::vector<std::string>> args = check_arguments(first, o_, shown);
    if (!args) {
      return refuse(o_.folders.front(),
                    trf("cannot be merged: %1",
                        {tr("a number of its check (positions, expected, frames) is no number")}));
    }
    ParsedOptions parsed = parse_options(*args);
    if (!parsed.options)
      return refuse(o_.folders.front(), trf("cannot be merged: %1", {parsed.error}));
    merge_.options = std::move(*parsed.options);
    merge_.options.folders.clear();
    feed_.emplace(merge_.options.settings, system_.file_system());
    return true;
  }

  Merge::Folder& folder_of(const std::string& key, const std::string& shown) {
    const auto [at, added] = index_.try_emplace(key, merge_.folders_.size());
    if (added) {
      Merge::Folder& folder = merge_.folders_.emplace_back();
      folder.key = key;
      folder.shown = shown;
      folder.check = std::make_unique<NameCheck>(merge_.options.settings, *merge_.pacer_);
      if (!merge_.options.names) merge_.options.folders.push_back(shown);
    }
    return merge_.folders_[at->second];
  }

  bool take_folders(const JsonValue& doc, const std::string& file) {
    // A part of a listing may end at a folder's own line and the next begin with its contents
    // (or the other way round, as find -depth lists), so its entries wait for every part's
    // folders, among which a folder is passed over as one run over the whole listing does.
    const bool wait = first_->find("names") != nullptr && feed_->passes_over(true);
    for (const JsonValue& folder : doc.find("folders")->items) {
      const std::optional<std::string> shown = text_of(folder, "path");
      const JsonValue* entries = member(folder, "entries", Kind::object);
      const JsonValue* error = member(folder, "error", Kind::text);
      const std::optional<std::string> key = entries != nullptr ? text_of(*entries, "key") : shown;
      if (!shown || !key || (entries == nullptr && error == nullptr)) {
        return refuse(file, std::string(tr("a folder without the entries that --shard writes")));
      }
      if (entries != nullptr && *key != key_of(*shown)) {
        return refuse(file, trf("entries.key %1 is not the folder's path %2 in its one spelling",
                                {shown_text(*key), shown_text(*shown)}));
      }
      Merge::Folder& into = folder_of(*key, *shown);
      if (error != nullptr && into.error.ok()) into.error = FsStatus{FsCode::other, error->text};
      // Entries as many as the findings count, so that no range runs beyond what was listed.
      if (entries == nullptr) continue;
      if (!listed(*entries) || counted(folder) != listed(*entries)) return refuse_entries(file);
      if (wait) {
        held_.push_back(Held{index_.at(*key), file, *entries});
      } else if (!take_entries(*entries, *into.check, nullptr)) {
        return refuse_entries(file);
      }
    }
    return true;
  }

  bool refuse_entries(const std::string& file) {
    return refuse(file, std::string(tr("a folder's entries are not as --shard writes them")));
  }

  // The names in each folder that are folders of some document, or hold one: paths lie under
  // them. By the folder's key.
  std::unordered_map<std::string, Names> folder_names() const {
    std::unordered_map<std::string, Names> names;
    std::unordered_set<std::string> seen;
    const std::string_view separators = system_.path_separators();
    for (const Merge::Folder& folder : merge_.folders_) {
      std::string path = folder.key;
      while (seen.insert(path).second) {
        std::optional<std::string> parent = parent_of(path, separators);
        if (!parent) break;
        names[*parent].insert(path.substr(parent->empty() ? 0 : path.find_last_of(separators) + 1));
        path = std::move(*parent);
      }
    }
    return names;
  }

  bool take_held() {
    if (held_.empty()) return true;
    const std::unordered_map<std::string, Names> folders = folder_names();
    for (const Held& held : held_) {
      Merge::Folder& into = merge_.folders_[held.folder];
      const auto at = folders.find(into.key);
      if (!take_entries(held.entries, *into.check, at == folders.end() ? nullptr : &at->second)) {
        return refuse_entries(held.file);
      }
    }
    held_.clear();
    return true;
  }

  // The key that the run writing the document gave a folder shown as `shown`: a listing's
  // folder in its one spelling, a folder walked or given as it is shown.
  std::string key_of(const std::string& shown) {
    if (first_->find("names") == nullptr) return shown;
    std::string scratch;
    return std::string(normal_folder(shown, system_.path_separators(), scratch));
  }

  // The entries that yield a number, as the folder's findings count them.
  static std::optional<std::uint64_t> counted(const JsonValue& folder) {
    if (const JsonValue* count = member(folder, "count", Kind::integer)) {
      return static_cast<std::uint64_t>(count->integer);
    }
    const JsonValue* sequences = member(folder, "sequences", Kind::array);
    const JsonValue* singles = member(folder, "singles", Kind::array);
    if (sequences == nullptr || singles == nullptr) return std::nullopt;
    std::uint64_t total = singles->items.size();
    for (const JsonValue& sequence : sequences->items) {
      const JsonValue* count = member(sequence, "count", Kind::integer);
      if (count == nullptr) return std::nullopt;
      total += static_cast<std::uint64_t>(count->integer);
    }
    return total;
  }

  // The entries that `entries` stands for; none where it is not as --shard writes it.
  static std::optional<std::uint64_t> listed(const JsonValue& entries) {
    const JsonValue* forms = member(entries, "forms", Kind::array);
    const JsonValue* names = member(entries, "names", Kind::array);
    if (forms == nullptr || names == nullptr) return std::nullopt;
    std::uint64_t total = names->items.size();
    for (const JsonValue& form : forms->items) {
      const JsonValue* numbers = member(form, "numbers", Kind::array);
      if (numbers == nullptr) return std::nullopt;
      const std::vector<std::int64_t>& ends = numbers->wholes;
      if (!numbers->items.empty() || ends.size() % 2 != 0) return std::nullopt;
      for (std::size_t i = 0; i < ends.size(); i += 2) {
        if (ends[i] > ends[i + 1]) return std::nullopt;
        const std::uint64_t size =
            static_cast<std::uint64_t>(ends[i + 1]) - static_cast<std::uint64_t>(ends[i]) + 1;
        if (size == 0 || total + size < total) return std::nullopt;
        total += size;
      }
    }
    return total;
  }

  struct Form {
    std::string head;
    std::string tail;
    std::size_t width;
  };

  // The entries but those in `folders`, names that are folders.
  bool take_entries(const JsonValue& entries, NameCheck& check, const Names* folders) {
    const JsonValue* forms = member(entries, "forms", Kind::array);
    const JsonValue* names = member(entries, "names", Kind::array);
    if (forms == nullptr || names == nullptr) return false;
    for (const JsonValue& form : forms->items) {
      if (!take_form(form, check, folders)) return false;
    }
    for (const JsonValue& name : names->items) {
      const std::optional<std::string> text = text_of(name, "name");
      if (!text) return false;
      if (folders == nullptr || !folders->contains(*text)) feed_->add(check, *text);
    }
    return true;
  }

  bool take_form(const JsonValue& form, NameCheck& check, const Names* folders) {
    const std::optional<std::string> head = text_of(form, "head");
    const std::optional<std::string> tail = text_of(form, "tail");
    const JsonValue* width = member(form, "width", Kind::integer);
    const JsonValue* numbers = member(form, "numbers", Kind::array);
    if (!head || !tail || width == nullptr || width->integer < 0 || width->integer > 64 ||
        numbers == nullptr) {
      return false;
    }
    const Form f{*head, *tail, static_cast<std::size_t>(width->integer)};
    const std::vector<std::int64_t> passed = folder_numbers(f, folders);
    const std::vector<std::int64_t>& ends = numbers->wholes;
    for (std::size_t i = 0; i < ends.size(); i += 2) {
      take_range_but(f, ends[i], ends[i + 1], passed, check);
    }
    return true;
  }

  // The numbers whose names of `form` are folders, ascending.
  static std::vector<std::int64_t> folder_numbers(const Form& form, const Names* folders) {
    std::vector<std::int64_t> numbers;
    if (folders == nullptr) return numbers;
    for (const std::string& name : *folders) {
      if (name.size() <= form.head.size() + form.tail.size() || !name.starts_with(form.head) ||
          !name.ends_with(form.tail)) {
        continue;
      }
      const std::string_view span = std::string_view(name).substr(
          form.head.size(), name.size() - form.head.size() - form.tail.size());
      std::int64_t n = 0;
      const auto [end, error] = std::from_chars(span.data(), span.data() + span.size(), n);
      if (error == std::errc{} && end == span.data() + span.size() && spells(span, n, form.width)) {
        numbers.push_back(n);
      }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }

  // `low` to `high` but the numbers in `passed`.
  void take_range_but(const Form& form, std::int64_t low, std::int64_t high,
                      const std::vector<std::int64_t>& passed, NameCheck& check) {
    for (auto at = std::lower_bound(passed.begin(), passed.end(), low);
         at != passed.end() && *at <= high; ++at) {
      if (*at > low) take_range(form, low, *at - 1, check);
      if (*at == high) return;
      low = *at + 1;
    }
    take_range(form, low, high, check);
  }

  // The names of a form carrying `low` to `high`, in pieces whose numbers have as many digits.
  void take_range(const Form& form, std::int64_t low, std::int64_t high, NameCheck& check) {
    for (std::int64_t n = low;; ++n) {
      const std::int64_t top = n > 0 ? std::min(high, largest_as_wide(n)) : n;
      take_alike(form, n, top, check);
      if (top == high) return;
      n = top;
    }
  }

  // 9, 99, 999, ...: the largest number with as many digits as `n` (above 0).
  static std::int64_t largest_as_wide(std::int64_t n) {
    std::int64_t power = 1;
    while (power <= n / 10) power *= 10;
    return power > std::numeric_limits<std::int64_t>::max() / 10
               ? std::numeric_limits<std::int64_t>::max()
               : power * 10 - 1;
  }

  // Names that differ only in digits of one width are read alike by every rule: the first is
  // read as any name, and where its number stands where the form puts it, the others are
  // counted with it at once. Kept names (for duplicates) are each made and read.
  void take_alike(const Form& form, std::int64_t low, std::int64_t high, NameCheck& check) {
    const std::string name = form_name(form.head, form.tail, form.width, low);
    const std::optional<Extracted> e = feed_->add(check, name);
    if (low == high) return;
    const std::size_t digits_end = name.size() - form.tail.size();
    const bool alike = !merge_.options.settings.duplicates && e &&
                       e->kind == Extracted::Kind::number && e->number == serial_of(low) &&
                       e->begin == form.head.size() && e->end == digits_end;
    if (alike) {
      Extracted next = *e;
      next.number = serial_of(low + 1);
      check.add_following(name, next, static_cast<std::uint64_t>(high - low));
      return;
    }
    for (std::int64_t n = low + 1;; ++n) {
      feed_->add(check, form_name(form.head, form.tail, form.width, n));
      if (n == high) return;
    }
  }

  // A listing's folders as a walk reaches them; folders given as operands as they came.
  void order_folders(bool listing) {
    if (!listing) return;
    const std::string_view separators = system_.path_separators();
    std::stable_sort(merge_.folders_.begin(), merge_.folders_.end(),
                     [&](const Merge::Folder& a, const Merge::Folder& b) {
                       return walk_order(a.key, b.key, separators);
                     });
  }

  const CheckOptions& o_;
  System& system_;
  Output& err_;
  Merge merge_;
  std::optional<JsonValue> first_;  // the first document's header
  std::optional<NameFeed> feed_;
  std::unordered_map<std::string, std::size_t> index_;  // by key, into merge_.folders_
  // A folder's entries from one document, to be taken once every document is read.
  struct Held {
    std::size_t folder;  // into merge_.folders_
    std::string file;
    JsonValue entries;
  };
  std::vector<Held> held_;
};

void Merge::each_folder(const std::function<void(const std::string& shown, FolderCheck check,
                                                 bool holds_folders)>& visit) {
  // Every folder a walk reached has its place in the documents, so a parent is one of them.
  std::unordered_set<std::string> parents;
  // By their keys, in which a listing's current folder is "" and the root keeps its separator.
  for (const Folder& folder : folders_) {
    const std::size_t cut = folder.key.find_last_of("/\\");
    parents.insert(cut == std::string::npos ? std::string()
                                            : folder.key.substr(0, cut == 0 ? 1 : cut));
  }
  for (Folder& folder : folders_) {
    FolderCheck check = folder.check->finish();
    if (!folder.error.ok()) check = FolderCheck{{}, folder.error, {}, {}};
    visit(folder.shown, std::move(check), parents.contains(folder.key));
  }
}

std::optional<Merge> read_merge(const CheckOptions& o, System& system, Output& err) {
  return MergeReader(o, system, err).run();
}

}  // namespace qvn::cli
