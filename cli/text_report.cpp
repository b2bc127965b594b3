#include "cli/text_report.h"

#include <algorithm>

#include "cli/json_writer.h"
#include "cli/messages.h"

namespace qvn::cli {

std::string shown_text(std::string_view text) {
  const bool plain = (text.empty() || text.front() != '"') &&
                     std::none_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (plain) return std::string(text);
  std::string quoted;
  append_json_string(quoted, text);
  return quoted;
}

std::string range_text(const NumberRange& range) {
  std::string text = plain_serial_text(range.first);
  if (range.count > 1)
    text.append("-").append(plain_serial_text(serial_plus(range.first, range.count - 1)));
  return text;
}

bool TextReport::has_lines(const FolderCheck& check) const {
  if (!check.listing.ok()) return false;
  if (options_.settings.sequences) return !check.sequences.empty() || !check.singles.empty();
  return !check.gaps.empty() || !check.outside.empty() || !check.duplicates.empty() ||
         !check.empty.empty();
}

void TextReport::folder(const CheckedFolder& folder) {
  if (!has_lines(folder.check)) return;
  if (headed_) {
    if (shown_any_) out_ << '\n';
    out_ << shown_text(folder.path) << ":\n";
  }
  shown_any_ = true;
  if (!options_.settings.sequences) return run_lines(folder.check, "");
  for (const Sequence& sequence : folder.check.sequences) {
    summary(sequence, folder.selection);
    run_lines(sequence.check, "  ");
  }
  for (const Single& single : folder.check.singles) {
    out_ << trf("single %1: ", {plain_serial_text(single.number)});
    append_json_string(out_.buffer(), single.name);
    out_ << '\n';
  }
}

void TextReport::ranges(const std::vector<NumberRange>& ranges, std::string_view indent,
                        std::string_view label) {
  for (const NumberRange& range : ranges) {
    if (options_.ranges) {
      out_ << indent << label << range_text(range) << '\n';
      continue;
    }
    for (std::uint64_t k = 0; k < range.count; ++k) {
      out_ << indent << label << plain_serial_text(serial_plus(range.first, k)) << '\n';
    }
  }
}

void TextReport::run_lines(const RunCheck& run, std::string_view indent) {
  ranges(run.gaps, indent, "");
  for (const Duplicate& d : run.duplicates) {
    out_ << indent << trf("duplicate %1:", {plain_serial_text(d.number)});
    for (const std::string& name : d.names) {
      out_ << ' ';
      append_json_string(out_.buffer(), name);
    }
    out_ << '\n';
  }
  ranges(run.empty, indent, tr("empty "));
  ranges(run.outside, indent, tr("outside "));
}

void TextReport::summary(const Sequence& sequence, std::string_view selection) {
  const RunCheck& run = sequence.check;
  out_ << shown_text(selection.empty() ? sequence_pattern(sequence) : std::string(selection))
       << ": ";
  if (run.outcome == RunCheck::Outcome::too_large) {
    out_ << tr("numbers too large to hold exactly") << '\n';
    return;
  }
  out_ << format(run.serial_count == 1 ? tr("%1 to %2, %3 entry") : tr("%1 to %2, %3 entries"),
                 {plain_serial_text(run.smallest), plain_serial_text(run.largest),
                  std::to_string(run.serial_count)});
  if (run.outcome == RunCheck::Outcome::too_many) {
    out_ << tr(", too many missing") << '\n';
    return;
  }
  out_ << trf(", %1 missing", {std::to_string(run.missing_count)});
  if (options_.settings.duplicates) {
    out_ << trf(", %1 duplicated", {std::to_string(run.duplicates.size())});
  }
  if (options_.settings.empty) out_ << trf(", %1 empty", {std::to_string(run.empty_count)});
  if (!run.outside.empty()) out_ << trf(", %1 outside", {std::to_string(run.outside_count)});
  if (sequence.mixed_padding) out_ << tr(", mixed padding");
  out_ << '\n';
}

}  // namespace qvn::cli
