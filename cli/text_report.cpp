#include "cli/text_report.h"

#include <algorithm>

#include "cli/json_writer.h"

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
    summary(sequence);
    run_lines(sequence.check, "  ");
  }
  for (const Single& single : folder.check.singles) {
    out_ << "single " << plain_serial_text(single.number) << ": ";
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
    out_ << indent << "duplicate " << plain_serial_text(d.number) << ':';
    for (const std::string& name : d.names) {
      out_ << ' ';
      append_json_string(out_.buffer(), name);
    }
    out_ << '\n';
  }
  ranges(run.empty, indent, "empty ");
  ranges(run.outside, indent, "outside ");
}

void TextReport::summary(const Sequence& sequence) {
  const RunCheck& run = sequence.check;
  out_ << shown_text(sequence_pattern(sequence)) << ": ";
  if (run.outcome == RunCheck::Outcome::too_large) {
    out_ << "numbers too large to hold exactly\n";
    return;
  }
  out_ << plain_serial_text(run.smallest) << " to " << plain_serial_text(run.largest) << ", "
       << std::to_string(run.serial_count) << (run.serial_count == 1 ? " entry, " : " entries, ");
  if (run.outcome == RunCheck::Outcome::too_many) {
    out_ << "too many missing\n";
    return;
  }
  out_ << std::to_string(run.missing_count) << " missing";
  if (options_.settings.duplicates)
    out_ << ", " << std::to_string(run.duplicates.size()) << " duplicated";
  if (options_.settings.empty) out_ << ", " << std::to_string(run.empty_count) << " empty";
  if (!run.outside.empty()) out_ << ", " << std::to_string(run.outside_count) << " outside";
  if (sequence.mixed_padding) out_ << ", mixed padding";
  out_ << '\n';
}

}  // namespace qvn::cli
