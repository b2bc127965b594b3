/*
 * Turns one change in a watched run, or a folder's going or return, into a line on `out`. Both
 * writers choose JSON or text from the form, and the text lines share one ending. The missing
 * count is printed as given, so the caller must have applied the change to it first.
 */
#include "cli/watch_lines.h"

#include <array>
#include <string>

#include "cli/json_writer.h"
#include "cli/text_report.h"

namespace qvn::cli {
namespace {

struct KindName {
  WatchChange::Kind kind;
  const char* name;
};

// A new Kind needs a row here too: without one the code still compiles and kind_name falls through
// to "".
constexpr std::array<KindName, 3> kKindNames{{
    {WatchChange::Kind::filled, "filled"},
    {WatchChange::Kind::missing, "missing"},
    {WatchChange::Kind::dropped, "dropped"},
}};

const char* kind_name(WatchChange::Kind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return "";
}

void write_json(Output& out, const WatchedRunName& run, const WatchChange& change,
                std::uint64_t missing) {
  JsonWriter json(out);
  json.begin_object().key("change").value(kind_name(change.kind));
  json.text_field("path", run.folder);
  // The key is left out rather than written empty; first and last are both written even when
  // equal, unlike in text.
  if (!run.pattern.empty()) json.text_field("pattern", run.pattern);
  json.key("first").value(change.first).key("last").value(change.last);
  json.key("missing_count").value(missing).end_object().finish();
}

void end_text_line(Output& out, std::uint64_t missing) {
  out << " (" << std::to_string(missing) << " missing)\n";
}

}  // namespace

void write_folder_turn(Output& out, const WatchLineForm& form, std::string_view folder,
                       FolderTurn turn, std::uint64_t missing) {
  const bool gone = turn == FolderTurn::gone;
  if (form.json) {
    JsonWriter json(out);
    json.begin_object().key("change").value(gone ? "folder_gone" : "folder_back");
    json.text_field("path", folder);
    json.key("missing_count").value(missing).end_object().finish();
    return;
  }
  if (form.headed) out << shown_text(folder) << ": ";
  out << (gone ? "folder gone" : "folder back");
  end_text_line(out, missing);
}

void write_change(Output& out, const WatchLineForm& form, const WatchedRunName& run,
                  const WatchChange& change, std::uint64_t missing) {
  if (form.json) return write_json(out, run, change, missing);
  if (form.headed) out << shown_text(run.folder) << ": ";
  if (!run.pattern.empty()) out << shown_text(run.pattern) << ": ";
  out << kind_name(change.kind) << ' ' << std::to_string(change.first);
  // A run from 12 to 15 gives "12-15", a lone 12 just "12"; negative ends keep their signs, so -5
  // to -3 gives "-5--3".
  if (change.last != change.first) out << '-' << std::to_string(change.last);
  end_text_line(out, missing);
}

}  // namespace qvn::cli
