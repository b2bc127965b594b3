// The command qvn-check as a whole: arguments in, text out, an exit status back. Everything it
// needs from the system comes through System, so each platform adds only its main().
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/language.h"
#include "cli/output.h"
#include "cli/source.h"
#include "platform/file_system.h"
#include "platform/folder_watch.h"

namespace qvn::cli {

class System {
 public:
  virtual ~System() = default;
  virtual FileSystem& file_system() = 0;
  virtual Sink& standard_output() = 0;
  virtual Sink& standard_error() = 0;
  // The listing in the file named `path` (UTF-8), or standard input for "-"; on failure none,
  // with the system's reason.
  virtual std::unique_ptr<Source> open_listing(const std::string& path, std::string& reason) = 0;
  // The bytes that separate folders in a listed path.
  virtual std::string_view path_separators() const = 0;
  // A path given on the command line (UTF-8) as a native path.
  virtual std::filesystem::path path_of(const std::string& utf8) = 0;
  // The bytes text takes in a file or a pipe unless --encoding says otherwise.
  virtual TextEncoding text_encoding() { return TextEncoding::utf8; }
  // Where a person watches: standard output or standard error is a terminal (a console on
  // Windows). Then the output comes folder by folder, and a long run shows its progress.
  virtual bool standard_output_is_terminal() { return false; }
  virtual bool standard_error_is_terminal() { return false; }
  // How long a run goes before it shows its progress: about a second.
  virtual std::chrono::steady_clock::duration progress_delay();
  // Being told what comes and goes in folders, for --watch; none, with `error` set, where the
  // system cannot.
  virtual std::unique_ptr<FolderWatch> folder_watch(FsStatus& error) {
    error = {FsCode::other, "this system cannot watch folders"};
    return nullptr;
  }
};

// Arguments as UTF-8, without the program's name; returns the exit status.
int run_qvn_check(const std::vector<std::string>& args, System& system);

}  // namespace qvn::cli
