// The command's system for tests: its output kept in strings, no listing to be read, and the
// file system that each test's own system gives.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "tests/cli/string_sink.h"

namespace qvn::cli {

class StringSystem : public System {
 public:
  Sink& standard_output() override { return out; }
  Sink& standard_error() override { return err; }
  std::unique_ptr<Source> open_listing(const std::string& /*path*/, std::string& reason) override {
    reason = "no listings here";
    return nullptr;
  }
  std::string_view path_separators() const override { return "/"; }
  std::filesystem::path path_of(const std::string& utf8) override { return utf8; }
  StringSink out;
  StringSink err;
};

}  // namespace qvn::cli
