// The findings as lines of text for people and shell pipelines; needs cli/report.h.
#pragma once

#include "cli/options.h"
#include "cli/output.h"
#include "cli/report.h"

namespace qvn::cli {

// One folder: its missing numbers, one per line (or per gap with --ranges), then "duplicate N:"
// and "outside N" lines. Several folders: each that has something to show under "PATH:".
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
  void summary(const Sequence& sequence);

  Output& out_;
  const CheckOptions& options_;
  bool headed_;
  bool shown_any_ = false;
};

}  // namespace qvn::cli
