// The one failure that ends the program: the step that failed and the program's error code.
// Depends on nothing; the application shell turns it into the fatal error report.
#pragma once

#include <stdexcept>
#include <string>

namespace qvn {

class FatalError : public std::runtime_error {
 public:
  FatalError(int step, int code, const std::string& reason = {})
      : std::runtime_error(reason), step_(step), code_(code) {}
  int step() const { return step_; }
  int code() const { return code_; }

 private:
  int step_;
  int code_;
};

}  // namespace qvn
