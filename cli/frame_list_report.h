// The missing numbers as one line per folder or sequence, as render managers take a list of
// frames to render again; needs cli/report.h.
#pragma once

#include "cli/options.h"
#include "cli/output.h"
#include "cli/report.h"

namespace qvn::cli {

// "1-10,15,20-30", after "PATTERN: " (or "PATH: ", "PATH/PATTERN: ") where more than one line
// could come; a run with nothing missing has no line.
class FrameListReport final : public Report {
 public:
  FrameListReport(Output& out, const CheckOptions& options, bool several_folders)
      : out_(out), options_(options), several_folders_(several_folders) {}
  void folder(const CheckedFolder& folder) override;
  void finish(ExitStatus /*status*/) override {}

 private:
  void line(const std::string& prefix, const RunCheck& run);

  Output& out_;
  const CheckOptions& options_;
  bool several_folders_;
};

}  // namespace qvn::cli
