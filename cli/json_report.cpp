/*
 * Streams one JSON document while the check goes on, so no folder's results are held back. The
 * constructor writes the settings and leaves the folders array open, each call of folder adds one
 * object to it, and finish closes what is open and adds the overall status. The calls must come in
 * that order, with finish once and last. All methods write through json_, so each helper has to
 * leave it at the nesting level it found.
 */
#include "cli/json_report.h"

#include "cli/shard_entries.h"
#include "resources/version.h"

namespace qvn::cli {
namespace {

std::int64_t status_number(ExitStatus status) {
  return static_cast<std::int64_t>(status);
}

}  // namespace

JsonReport::JsonReport(Output& out, const CheckOptions& options) : json_(out), options_(options) {
  const CheckSettings& s = options.settings;
  json_.begin_object();
  json_.key("schema").value(kJsonSchema);
  json_.key("program").value("qvn-check");
  json_.key("version").value(QVN_VERSION);
  json_.key("rule").value(rule_name(s.rule));
  if (s.rule == Rule::position) {
    json_.key("positions").begin_object();
    json_.key("from").value(static_cast<double>(s.positions.from));
    json_.key("to").value(static_cast<double>(s.positions.to));
    json_.end_object();
  }
  json_.key("expected").begin_object();
  json_.key("first");
  // Both keys are written either way, with null for an end that was not given.
  s.expected.first ? json_.value(*s.expected.first) : json_.null();
  json_.key("last");
  s.expected.last ? json_.value(*s.expected.last) : json_.null();
  if (options.frames) {
    json_.key("frames").begin_array();
    for (const FrameSpan& span : *options.frames) {
      json_.begin_object().key("first").value(span.first).key("last").value(span.last);
      json_.key("step").value(span.step).end_object();
    }
    json_.end_array();
  }
  json_.end_object();
  json_.key("sequences").value(s.sequences);
  json_.key("duplicates").value(s.duplicates);
  // Written only when set, unlike sequences and duplicates above, so a reader has to take a
  // lacking key as off.
  if (s.empty) json_.key("empty").value(true);
  if (options.names) json_.text_field("names", *options.names);
  if (options.shard) {
    json_.key("shard").begin_object().key("recursive").value(options.recursive).end_object();
  }
  json_.key("folders").begin_array();
}

void JsonReport::number(SerialNumber n) {
  // A fraction as the shortest decimal that reads back as its binary64 value.
  if (n.decimals > 0) {
    json_.value(serial_value(n));
  } else {
    // Without decimals, scaled is the number itself. It goes out as an integer because binary64
    // would round large ones, such as 2^53 + 1.
    json_.value(n.scaled);
  }
}

void JsonReport::ranges(std::string_view key, const std::vector<NumberRange>& ranges) {
  json_.key(key).begin_array();
  for (const NumberRange& range : ranges) {
    json_.begin_object();
    json_.key("first");
    number(range.first);
    json_.key("last");
    // last belongs to the range: first 5 with count 3 gives 7. A range must therefore hold at
    // least one number, or count - 1 would wrap.
    number(serial_plus(range.first, range.count - 1));
    json_.end_object();
  }
  json_.end_array();
}

void JsonReport::run_fields(const RunCheck& run) {
  json_.key("outcome").value(outcome_name(run.outcome));
  json_.key("status").value(status_number(status_of(run)));
  json_.key("count").value(run.serial_count);
  // A run without numbers, or one that is too_large, tells null for both ends, so smallest and
  // largest are not shown as if they had been found.
  const bool has_ends = run.serial_count > 0 && run.outcome != RunCheck::Outcome::too_large;
  json_.key("first");
  // number returns nothing, so the cast to void gives both arms the same type, as the conditional
  // operator requires.
  has_ends ? number(run.smallest) : (void)json_.null();
  json_.key("last");
  has_ends ? number(run.largest) : (void)json_.null();
  json_.key("missing_count").value(run.missing_count);
  ranges("missing", run.gaps);
  json_.key("outside_count").value(run.outside_count);
  ranges("outside", run.outside);
  if (options_.settings.empty) {
    json_.key("empty_count").value(run.empty_count);
    ranges("empty", run.empty);
  }
  // With the option off the key is left out; an empty array means that duplicates were asked for
  // and none are held.
  if (!options_.settings.duplicates) return;
  json_.key("duplicates").begin_array();
  for (const Duplicate& d : run.duplicates) {
    json_.begin_object().key("number");
    number(d.number);
    json_.key("names").begin_array();
    for (const std::string& name : d.names)
      json_.begin_object().text_field("name", name).end_object();
    json_.end_array().end_object();
  }
  json_.end_array();
}

void JsonReport::folder(const CheckedFolder& folder) {
  json_.begin_object();
  json_.text_field("path", folder.path);
  if (!folder.selection.empty()) json_.text_field("selection", folder.selection);
  // A plain folder's status is its run's, which run_fields writes.
  if (!options_.settings.sequences && folder.check.listing.ok()) {
    run_fields(folder.check);
    shard_entries(folder);
    json_.end_object();
    return;
  }
  // The status of the folder as a whole; each sequence below has its own from run_fields.
  json_.key("status").value(status_number(folder.status));
  // A folder that could not be listed ends after its error, with no counts and no shard entries,
  // since there is no run to tell of.
  if (!folder.check.listing.ok()) {
    json_.key("error").value(folder.check.listing.reason);
    json_.end_object();
    return;
  }
  json_.key("sequences").begin_array();
  for (const Sequence& sequence : folder.check.sequences) {
    json_.begin_object();
    json_.text_field("pattern", sequence_pattern(sequence));
    json_.text_field("head", sequence.head);
    json_.text_field("tail", sequence.tail);
    json_.key("padding").value(static_cast<std::uint64_t>(sequence.padding));
    json_.key("mixed_padding").value(sequence.mixed_padding);
    run_fields(sequence.check);
    json_.end_object();
  }
  json_.end_array();
  // This point is reached only with sequences on, hence the plain true.
  if (!told_by_sequences(folder.check, true) &&
      folder.check.outcome != RunCheck::Outcome::no_numbers) {
    // No sequence holds a frame expected: the folder itself misses them.
    json_.key("missing_count").value(folder.check.missing_count);
    ranges("missing", folder.check.gaps);
  }
  json_.key("singles").begin_array();
  for (const Single& single : folder.check.singles) {
    json_.begin_object().text_field("name", single.name).key("number");
    number(single.number);
    json_.end_object();
  }
  json_.end_array();
  shard_entries(folder);
  json_.end_object();
}

void JsonReport::shard_entries(const CheckedFolder& folder) {
  // The entries go into the folder's object, so this has to run before its end_object. A folder
  // without a shard adds nothing.
  if (folder.shard != nullptr) folder.shard->write(json_);
}

void JsonReport::finish(ExitStatus status) {
  // Closes the folders array begun in the constructor; the end_object below closes the document's
  // own object. With no folder reported, the array is simply empty.
  json_.end_array();
  json_.key("status").value(status_number(status));
  json_.end_object();
  json_.finish();
}

}  // namespace qvn::cli
