// qvn-check run in this process through its library, with a listing as standard input and its
// output kept in strings; real folders are read through the POSIX file system.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qvn::model {

struct EngineResult {
  int status = 0;
  std::string out;
  std::string err;
};

class EngineRunner {
 public:
  EngineRunner();
  ~EngineRunner();
  EngineRunner(const EngineRunner&) = delete;
  EngineRunner& operator=(const EngineRunner&) = delete;

  // `args` without the program's name; `input` is what "--names -" reads.
  EngineResult run(const std::vector<std::string>& args, const std::string& input);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qvn::model
