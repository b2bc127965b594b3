// Converting between UTF-8 names of a POSIX file system and code page 932 text, with iconv.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace qvn {

class Cp932Names {
 public:
  Cp932Names();
  ~Cp932Names();
  Cp932Names(const Cp932Names&) = delete;
  Cp932Names& operator=(const Cp932Names&) = delete;

  // A name that is not valid UTF-8 comes through byte for byte; a character that code page 932
  // cannot hold becomes "?".
  std::string to_cp932(std::string_view native);
  // The same into `out`, with `starts[i]` the offset in `native` of the character that byte i of
  // `out` belongs to, and one more entry, native.size(), for the end.
  void to_cp932(std::string_view native, std::string& out, std::vector<std::size_t>& starts);
  // Text that does not convert comes through byte for byte.
  std::string to_native(std::string_view cp932);

 private:
  iconv_t to_cp932_;
  iconv_t to_utf8_ = nullptr;
};

}  // namespace qvn
