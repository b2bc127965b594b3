// A sink that keeps everything the command writes, for tests to read.
#pragma once

#include <string>
#include <string_view>

#include "cli/output.h"

namespace qvn::cli {

class StringSink final : public Sink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

}  // namespace qvn::cli
