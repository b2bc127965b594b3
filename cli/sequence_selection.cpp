#include "cli/sequence_selection.h"

#include <algorithm>
#include <string_view>

#include "cli/messages.h"
#include "cli/text_report.h"

namespace qvn::cli {
namespace {

// Reading nothing of a file, a folder or a device fails as not_found only where there is none.
FsStatus probe(System& system, const std::string& argument) {
  std::string none;
  return system.file_system().read_file(system.path_of(argument), 0, none);
}

// The argument split at its last separator; the folder "." where it has none, the root where
// it has no other.
Selection split(const std::string& argument, std::string_view separators) {
  const std::size_t cut = argument.find_last_of(separators);
  if (cut == std::string::npos) return Selection{argument, ".", argument, {}, {}};
  const std::size_t folder_end = argument.find_last_not_of(separators, cut);
  const std::string folder =
      folder_end == std::string::npos ? argument.substr(0, 1) : argument.substr(0, folder_end + 1);
  return Selection{argument, folder, argument.substr(cut + 1), {}, {}};
}

// Why the options do not go with a pattern's selection, or nothing.
std::string clash(const CheckOptions& o, const std::string& argument, const Selection& s,
                  std::optional<FrameList>& frames) {
  const std::string shown = shown_text(argument);
  if (o.recursive) return trf("a sequence pattern (%1) names no tree to walk with -r", {shown});
  if (o.shard) {
    return trf("a sequence pattern (%1) is not kept in a shard; give its folder", {shown});
  }
  if (o.output && !o.json) {
    return trf(
        "a sequence pattern (%1) is reported as a sequence; --output without --json "
        "writes one folder's report file",
        {shown});
  }
  if (!s.pattern.frames) return {};
  const ExpectedRange& e = o.settings.expected;
  if (o.frames || e.first || e.last) {
    return trf(
        "the range of %1 and --frames, --first or --last both give the frames expected; "
        "give one",
        {shown});
  }
  if (frames && *frames != *s.pattern.frames) {
    return std::string(tr("two sequence patterns give different frames; check them one at a time"));
  }
  frames = s.pattern.frames;
  return {};
}

}  // namespace

Selections select_sequences(CheckOptions& o, System& system) {
  Selections out;
  out.by_argument.resize(o.folders.size());
  std::optional<FrameList> frames;  // a range form's, copied: the selections move
  for (std::size_t i = 0; i < o.folders.size(); ++i) {
    Selection s = split(o.folders[i], system.path_separators());
    PatternParse parsed = parse_sequence_pattern(s.name);
    if (!parsed.pattern && parsed.error.empty()) continue;
    s.absent = probe(system, o.folders[i]);
    if (s.absent.code != FsCode::not_found) continue;
    if (!parsed.pattern) {
      out.error = trf("%1 is no file or folder, nor a sequence pattern: %2",
                      {shown_text(o.folders[i]), parsed.error});
      return out;
    }
    s.pattern = std::move(*parsed.pattern);
    if (out.error = clash(o, o.folders[i], s, frames); !out.error.empty()) return out;
    out.by_argument[i] = std::move(s);
  }
  const bool any = std::any_of(out.by_argument.begin(), out.by_argument.end(),
                               [](const std::optional<Selection>& s) { return s.has_value(); });
  if (!any) return out;
  check_by_sequences(o);
  if (frames) expect_frames(o, *frames);
  return out;
}

}  // namespace qvn::cli
