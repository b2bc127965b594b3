// The one failure that ends the window program: the step that failed and the program's error
// code. Depends on the file-system seam only; the main sequence turns it into the fatal error
// report.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/file_system.h"

namespace qvn {

class FatalError : public std::runtime_error {
 public:
  FatalError(int step, int code, const std::string& reason = {})
      : std::runtime_error(reason), step_(step), code_(code) {}
  // A file-system failure at `step`, with the file system's code.
  FatalError(int step, const FsStatus& status)
      : FatalError(step, static_cast<int>(status.code), status.reason) {}
  int step() const { return step_; }
  int code() const { return code_; }

 private:
  int step_;
  int code_;
};

}  // namespace qvn
