#include "cli/sequence_selection.h"

#include <algorithm>
#include <string_view>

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
  if (o.recursive) return "a sequence pattern (" + shown + ") names no tree to walk with -r";
  if (o.output && !o.json) {
    return "a sequence pattern (" + shown +
           ") is reported as a sequence; --output without --json writes one folder's report "
           "file";
  }
  if (!s.pattern.frames) return {};
  const ExpectedRange& e = o.settings.expected;
  if (o.frames || e.first || e.last) {
    return "the range of " + shown + " and --frames, --first or --last both give the frames " +
           "expected; give one";
  }
  if (frames && *frames != *s.pattern.frames) {
    return "two sequence patterns give different frames; check them one at a time";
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
      out.error = shown_text(o.folders[i]) +
                  " is no file or folder, nor a sequence pattern: " + parsed.error;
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
