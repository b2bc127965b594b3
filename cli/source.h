// Where a listing of names comes from: a file or standard input, read in pieces; depends on
// nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace qvn::cli {

struct [[nodiscard]] SourceRead {
  std::size_t bytes = 0;  // 0 at the end
  bool ok = true;
  std::string reason;  // set when !ok
};

class Source {
 public:
  virtual ~Source() = default;
  virtual SourceRead read(std::span<char> into) = 0;
};

}  // namespace qvn::cli
