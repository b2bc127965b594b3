// The command qvn-check as a whole: arguments in, text out, an exit status back. Everything it
// needs from the system comes through System, so each platform adds only its main().
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/source.h"
#include "platform/file_system.h"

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
  // An entry's name in UTF-8, as the rules read it: the native name itself where that is UTF-8,
  // else converted into `scratch`, which the result then views.
  virtual std::string_view name_utf8(const FolderEntry& entry, std::string& scratch) = 0;
  // A UTF-8 name in code page 932, as the window program's engine reads it, into `cp932`, with
  // `starts[i]` the offset in `utf8` of the character that byte i belongs to and one more entry,
  // utf8.size(), for the end; a character that code page 932 cannot hold is one "?".
  virtual void cp932_name(std::string_view utf8, std::string& cp932,
                          std::vector<std::size_t>& starts) = 0;
};

// Arguments as UTF-8, without the program's name; returns the exit status.
int run_qvn_check(const std::vector<std::string>& args, System& system);

}  // namespace qvn::cli
