/*
 * Turns a folder's check into lines of text. folder() first asks has_lines whether there is
 * anything to show, then prints either the folder's own findings through run_lines or, when told
 * by sequences, a summary and indented findings for each sequence, followed by the single names.
 * Folders must come one at a time in output order, since shown_any_ decides where a blank line
 * separates two headed blocks.
 */
#include "cli/text_report.h"

#include <algorithm>

#include "cli/json_writer.h"
#include "cli/messages.h"

namespace qvn::cli {

std::string shown_text(std::string_view text) {
  // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would
  // otherwise compare below 0x20 and force quoting.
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
  // The last number lies count - 1 steps after the first: whole numbers from 5 with count 3 give
  // "5-7", and count 1 gives just "5".
  if (range.count > 1)
    text.append("-").append(plain_serial_text(serial_plus(range.first, range.count - 1)));
  return text;
}

namespace {

// Lone whole numbers one step apart from `at` on: how many, and the step. The frames between
// those of a stepped list (2, 4, ... beside 1-240x2) are such a run.
std::size_t stepped_run(const std::vector<NumberRange>& ranges, std::size_t at,
                        std::uint64_t& step) {
  const auto lone_whole = [&](std::size_t i) {
    return ranges[i].count == 1 && ranges[i].first.decimals == 0;
  };
  const auto gap = [&](std::size_t i) {
    // Subtracting as unsigned keeps the gap defined even where a signed difference would overflow.
    return static_cast<std::uint64_t>(ranges[i + 1].first.scaled) -
           static_cast<std::uint64_t>(ranges[i].first.scaled);
  };
  // gap() reads the element after its index, so a pair must exist first. When it returns 1, step
  // is left as the caller set it.
  if (at + 1 >= ranges.size() || !lone_whole(at) || !lone_whole(at + 1)) return 1;
  step = gap(at);
  std::size_t end = at + 2;
  while (end < ranges.size() && lone_whole(end) && gap(end - 1) == step) ++end;
  return end - at;
}

// The shortest run written as FIRST-LASTxSTEP: two numbers read as well on two lines.
constexpr std::size_t kShortestStepped = 3;

}  // namespace

bool TextReport::has_lines(const FolderCheck& check) const {
  // A folder that could not be listed gets no heading or lines here. One told by sequences gets
  // them even with nothing missing, because its summaries are still worth showing.
  if (!check.listing.ok()) return false;
  if (told_by_sequences(check, options_.settings.sequences)) return true;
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
  if (!told_by_sequences(folder.check, options_.settings.sequences)) {
    return run_lines(folder.check, "");
  }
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

void TextReport::stepped_ranges(const std::vector<NumberRange>& ranges, std::string_view indent,
                                std::string_view label) {
  for (std::size_t i = 0; i < ranges.size();) {
    std::uint64_t step = 1;
    const std::size_t run = stepped_run(ranges, i, step);
    out_ << indent << label;
    if (run < kShortestStepped) {
      // Only one number is consumed, even from a run of two, so the next can start a longer run:
      // 1, 2, 4, 6 prints "1" and then "2-6x2".
      out_ << range_text(ranges[i++]) << '\n';
      continue;
    }
    out_ << plain_serial_text(ranges[i].first) << '-'
         << plain_serial_text(ranges[i + run - 1].first) << 'x' << std::to_string(step) << '\n';
    i += run;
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
  if (options_.ranges) {
    // Only outside numbers are folded into stepped lines; gaps and empty numbers keep the plain
    // range form.
    stepped_ranges(run.outside, indent, tr("outside "));
  } else {
    ranges(run.outside, indent, tr("outside "));
  }
}

void TextReport::summary(const Sequence& sequence, std::string_view selection) {
  const RunCheck& run = sequence.check;
  out_ << shown_text(selection.empty() ? sequence_pattern(sequence) : std::string(selection))
       << ": ";
  // This comes before the span and counts are read, so a sequence with this outcome shows none of
  // them.
  if (run.outcome == RunCheck::Outcome::too_large) {
    out_ << tr("numbers too large to hold exactly") << '\n';
    return;
  }
  // Without entries there is no smallest or largest to print, but the missing count still follows,
  // as in "no entries, 240 missing".
  if (run.serial_count == 0) {
    out_ << tr("no entries");
  } else {
    out_ << format(run.serial_count == 1 ? tr("%1 to %2, %3 entry") : tr("%1 to %2, %3 entries"),
                   {plain_serial_text(run.smallest), plain_serial_text(run.largest),
                    std::to_string(run.serial_count)});
  }
  if (run.outcome == RunCheck::Outcome::too_many) {
    out_ << tr(", too many missing") << '\n';
    return;
  }
  out_ << trf(", %1 missing", {std::to_string(run.missing_count)});
  // Duplicated and empty counts appear, even as zero, when their check was asked for; the outside
  // count appears only when there is something outside. Duplicates count numbers, not the names
  // sharing them.
  if (options_.settings.duplicates) {
    out_ << trf(", %1 duplicated", {std::to_string(run.duplicates.size())});
  }
  if (options_.settings.empty) out_ << trf(", %1 empty", {std::to_string(run.empty_count)});
  if (!run.outside.empty()) out_ << trf(", %1 outside", {std::to_string(run.outside_count)});
  if (sequence.mixed_padding) out_ << tr(", mixed padding");
  out_ << '\n';
}

}  // namespace qvn::cli
