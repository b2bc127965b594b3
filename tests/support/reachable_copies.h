// Copies of built files that any user may run, for tests whose child drops root; needs only the
// standard library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qvn::test {

// The build tree may lie under a home that only its owner may enter (mode 0700 on Debian), where
// a child that has become "nobody" cannot reach the program: it runs these copies instead.
class ReachableCopies {
 public:
  explicit ReachableCopies(const std::vector<std::filesystem::path>& files);

  // The copy of `file`, which must be one of those given.
  std::string of(const std::filesystem::path& file) const;

 private:
  TempFolder folder_;
};

}  // namespace qvn::test
