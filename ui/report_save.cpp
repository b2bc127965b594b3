/*
 * Turns the chosen path into a full one, writes the report there and returns that path, from which
 * the caller takes the next report folder. A failure of either part leaves as a FatalError.
 */
#include "ui/report_save.h"

#include "check/report_file.h"
#include "ui/fatal_error.h"
#include "ui/steps.h"

namespace qvn {
namespace {

// The committing phase, like a value outside the enum, leaves the switch and gives kCloseReport,
// 127.
int step_of(ReportWrite::Phase phase) {
  switch (phase) {
    case ReportWrite::Phase::opening:
      return steps::kOpenReport;
    case ReportWrite::Phase::folder_line:
      return steps::kWriteFolderLine;
    case ReportWrite::Phase::number_line:
      return steps::kWriteNumberLine;
    case ReportWrite::Phase::committing:
      break;
  }
  return steps::kCloseReport;
}

}  // namespace

std::filesystem::path save_report(FileSystem& fs, const std::filesystem::path& chosen,
                                  std::string_view folder_cp932,
                                  const std::vector<NumberRange>& gaps, Pacer& pacer) {
  std::filesystem::path target;
  // A path that cannot be resolved counts as a failed opening, step 122.
  if (const FsStatus s = fs.full_path(chosen, target); !s.ok()) {
    throw FatalError(steps::kOpenReport, s);
  }
  const ReportWrite written = write_report(fs, target, folder_cp932, gaps, pacer);
  if (!written.ok()) throw FatalError(step_of(written.phase), written.status);
  return target;
}

}  // namespace qvn
