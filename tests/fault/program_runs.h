// The two programs that write a whole file, run once each on a scratch tree with a preloaded
// library: qvn-check --output (a report, plain or JSON) and the settings writer at "終了".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fault/preloaded_run.h"
#include "tests/support/reachable_copies.h"
#include "tests/support/temp_folder.h"

namespace qvn::test {

enum class Program { report, json, settings };
enum class Variant {
  plain,       // O_TMPFILE where the file system has it
  no_tmpfile,  // a named temporary beside the target
  in_place,    // the folder refuses new names, the file itself may be written
  new_file,    // nothing there yet: the file is linked straight to its name
};

// What a target that is not there reads as.
inline const std::string kNoFile = "(no file)";

const char* program_name(Program p);
const char* variant_name(Variant v);

// A scratch tree that the user "nobody" may walk: the checked folder (a gap at 2) and the
// report's folder, which is made read-only for the in-place variant.
class Scratch {
 public:
  explicit Scratch(Variant variant);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The built file, or the copy of it that "nobody" can reach where the run drops root.
  std::string built(const char* file) const { return copies_ ? copies_->of(file) : file; }

  std::filesystem::path input() const { return root_.path() / "scans"; }
  std::filesystem::path out() const { return root_.path() / "out"; }

  // The target back to its old bytes (or gone), and nothing else beside it.
  void reset(const std::string& name, const std::string& old) const;
  std::string state(const std::string& name) const;
  // The folder holds the target, if it is there, and nothing else.
  std::string expected_listing(const std::string& name) const;

  // An empty file beside the tree that "nobody" may write too.
  std::filesystem::path fresh_log(const char* what) const;
  std::filesystem::path captured(const char* what) const { return root_.path() / what; }

 private:
  TempFolder root_;
  Variant variant_;
  std::optional<ReachableCopies> copies_;
};

struct Invocation {
  std::string target_name;
  std::vector<std::string> args;  // the program first
  int success = 0;                // the status of a run that nothing disturbed
  std::string old;                // what the target holds before the run
};

Invocation run_of(Program p, Variant v, const Scratch& s);

struct Ending {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
  std::string out;
  std::string err;
};

// Runs the program in the report's folder, as "nobody" where the folder's permissions must
// hold against root (the in-place variant run as root).
Ending run_once(const Invocation& r, Variant v, const Scratch& s, std::vector<std::string> env);

// Whether the in-place variant can run here: root must be able to become "nobody".
bool in_place_runs(Variant v);

}  // namespace qvn::test
