// qvn-check: the window program's check of a folder, from the command line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "check/folder_check.h"
#include "check/report_file.h"
#include "cli/options.h"
#include "platform/posix/posix_file_system.h"
#include "resources/version.h"

namespace {

// The process's exit statuses. kMissingFound is returned only once the numbers have been written;
// a failed write gives kError instead.
constexpr int kNothingMissing = 0;
constexpr int kMissingFound = 1;
constexpr int kError = 2;
constexpr int kNoNumbers = 3;

int error(const std::string& message) {
  std::fprintf(stderr, "qvn-check: %s\n", message.c_str());
  return kError;
}

// Returns false when standard output could not take the lines.
bool print_numbers(const std::vector<qvn::NumberRange>& gaps, bool ranges) {
  std::string out;
  auto line = [&out](const std::string& text) {
    out.append(text).push_back('\n');
    // Lines gather to 64 KiB before a write, so a long list takes few calls and little memory.
    if (out.size() < 65536) return;
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  };
  if (ranges) {
    for (const qvn::NumberRange& gap : gaps) {
      // The count includes the first number, so 5 with a count of 3 ends at 5 + 2 and prints as
      // 5-7, while a count of 1 prints 5 alone.
      const qvn::SerialNumber last = qvn::serial_plus(gap.first, gap.count - 1);
      line(gap.count == 1 ? qvn::plain_serial_text(gap.first)
                          : qvn::plain_serial_text(gap.first) + "-" + qvn::plain_serial_text(last));
    }
  } else {
    qvn::for_each_number(gaps, [&](qvn::SerialNumber n) { line(qvn::plain_serial_text(n)); });
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // A failed fwrite sets the stream's error flag, which stays set, so this one test covers the
  // writes above, and the flush brings out errors still waiting in the buffer.
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// Reached only when numbers are missing, so success returns kMissingFound and not zero, the same
// status as printing them. Messages quote the file as the user gave it, not the resolved path.
int write_output(qvn::FileSystem& fs, const std::string& file, const std::filesystem::path& folder,
                 const std::vector<qvn::NumberRange>& gaps) {
  std::filesystem::path target;
  if (const qvn::FsStatus s = fs.full_path(file, target); !s.ok()) {
    return error("cannot write " + file + ": " + s.reason);
  }
  qvn::Pacer pacer;
  const qvn::ReportWrite written =
      qvn::write_report(fs, target, fs.cp932_text(folder), gaps, pacer);
  if (!written.ok()) return error("cannot write " + file + ": " + written.status.reason);
  return kMissingFound;
}

int run(const qvn::CheckOptions& o) {
  qvn::PosixFileSystem fs;
  std::filesystem::path folder;
  if (const qvn::FsStatus s = fs.full_path(o.folder, folder); !s.ok()) {
    return error("cannot list " + o.folder + ": " + s.reason);
  }
  qvn::Pacer pacer;
  const qvn::FolderCheck check = qvn::check_folder(
      fs, folder, qvn::CheckSettings{o.rule, o.positions, {}, false, false}, pacer);
  // The listing's status is tested before the outcome, so that a folder that could not be read is
  // reported as an error and not by whatever outcome stands beside it.
  if (!check.listing.ok()) return error("cannot list " + o.folder + ": " + check.listing.reason);
  // Every outcome but `missing` returns from the switch, so the code below can count on having
  // gaps to write. Without a default case, compilers that warn of unhandled enumerators point here
  // when an outcome is added.
  switch (check.outcome) {
    case qvn::FolderCheck::Outcome::no_numbers:
      std::fprintf(stderr, "qvn-check: no entry of %s yields a number\n", o.folder.c_str());
      return kNoNumbers;
    case qvn::FolderCheck::Outcome::none_missing:
      return kNothingMissing;
    case qvn::FolderCheck::Outcome::too_many:
      return error("too many missing numbers: more than 1000000, or numbers beyond 2^53");
    case qvn::FolderCheck::Outcome::too_large:
      return error(
          "numbers too large to hold exactly: more than 18 digits, or fractions beside "
          "whole numbers beyond 2^53");
    case qvn::FolderCheck::Outcome::missing:
      break;
  }
  // o.ranges shapes standard output only; the report file is given the gaps themselves.
  if (o.output) return write_output(fs, *o.output, folder, check.gaps);
  if (!print_numbers(check.gaps, o.ranges)) return error("cannot write to standard output");
  return kMissingFound;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const qvn::ParsedOptions parsed =
        qvn::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    // A parse error is answered first, then help, then version, all before a folder is touched.
    if (!parsed.options) {
      std::fprintf(stderr, "qvn-check: %s\nTry 'qvn-check --help'.\n", parsed.error.c_str());
      return kError;
    }
    if (parsed.options->help) return std::fputs(qvn::kUsage, stdout) < 0 ? kError : 0;
    if (parsed.options->version) return std::puts("qvn-check (Quorvane) " QVN_VERSION) < 0 ? kError : 0;
    return run(*parsed.options);
  } catch (const std::exception& e) {
    return error(e.what());
  }
}
