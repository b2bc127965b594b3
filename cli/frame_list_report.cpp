/*
 * Writes the frames to render again as one comma-joined line per folder, or per sequence where the
 * folder is told by sequences; a folder whose listing failed writes nothing.
 */
#include "cli/frame_list_report.h"

#include "cli/frames.h"
#include "cli/text_report.h"

namespace qvn::cli {

void FrameListReport::line(const std::string& prefix, const RunCheck& run) {
  const std::vector<NumberRange> frames = frames_to_render(run);
  if (frames.empty()) return;
  if (!prefix.empty()) out_ << shown_text(prefix) << ": ";
  out_ << frame_list_text(frames) << '\n';
}

void FrameListReport::folder(const CheckedFolder& folder) {
  if (!folder.check.listing.ok()) return;
  const std::string path = several_folders_ ? folder.path : std::string();
  if (!told_by_sequences(folder.check, options_.settings.sequences)) {
    return line(path, folder.check);
  }
  const bool named = several_folders_ || folder.check.sequences.size() > 1;
  for (const Sequence& s : folder.check.sequences) {
    std::string prefix;
    // The path a/ keeps its slash and a gains one, so the selection or pattern can follow
    // directly; an empty path gains none.
    if (named) prefix = path.empty() || path.back() == '/' ? path : path + '/';
    if (named) prefix += folder.selection.empty() ? sequence_pattern(s) : folder.selection;
    line(prefix, s.check);
  }
}

}  // namespace qvn::cli
