// The findings as lines of text for people and shell pipelines; needs cli/report.h.
#pragma once

#include "cli/options.h"
#include "cli/output.h"
#include "cli/report.h"

namespace qvn::cli {

// A name or path as the text output shows it: as it is, unless it holds a byte below 0x20 (a
// newline could forge a line of output, an escape could drive the terminal) or begins with a
// double quote; then as a JSON string, which the duplicate lines use for every name.
std::string shown_text(std::string_view text);

// One folder: its missing numbers, one per line (or per gap with --ranges), then "duplicate N:",
// "empty N" and "outside N" lines. Several folders: each that has something to show under "PATH:".
// With --sequences each sequence's summary line, then its lines indented by two blanks.
class TextReport final : public Report {
 public:
  TextReport(Output& out, const CheckOptions& options, bool headed)
      : out_(out), options_(options), headed_(headed) {}
  void folder(const CheckedFolder& folder) override;
  void finish(ExitStatus /*status*/) override {}

 private:
  bool has_lines(const FolderCheck& check) const;
  void run_lines(const RunCheck& run, std::string_view indent);
  void ranges(const std::vector<NumberRange>& ranges, std::string_view indent,
              std::string_view label);
  // With --ranges, numbers found between stepped frames as one line, 2-240x2.
  void stepped_ranges(const std::vector<NumberRange>& ranges, std::string_view indent,
                      std::string_view label);
  // The summary line, naming the sequence by the user's pattern where one selected it.
  void summary(const Sequence& sequence, std::string_view selection);

  Output& out_;
  const CheckOptions& options_;
  bool headed_;
  bool shown_any_ = false;
};

}  // namespace qvn::cli
