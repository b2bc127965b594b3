#include "tests/model/engine_run.h"

#include <algorithm>
#include <cstring>

#include "cli/command.h"
#include "platform/posix/cp932_names.h"
#include "platform/posix/posix_file_system.h"

namespace qvn::model {
namespace {

class TextSource final : public cli::Source {
 public:
  explicit TextSource(const std::string& text) : text_(text) {}
  cli::SourceRead read(std::span<char> into) override {
    const std::size_t n = std::min(into.size(), text_.size() - at_);
    std::memcpy(into.data(), text_.data() + at_, n);
    at_ += n;
    return {n, true, {}};
  }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
};

class TestSystem final : public cli::System {
 public:
  TestSystem(PosixFileSystem& fs, Cp932Names& names, const std::string& input)
      : fs_(fs), names_(names), input_(input) {}
  FileSystem& file_system() override { return fs_; }
  cli::Sink& standard_output() override { return out; }
  cli::Sink& standard_error() override { return err; }
  std::unique_ptr<cli::Source> open_listing(const std::string& path, std::string& reason) override {
    if (path == "-") return std::make_unique<TextSource>(input_);
    reason = "only standard input is listed here";
    return nullptr;
  }
  std::string_view path_separators() const override { return "/"; }
  std::filesystem::path path_of(const std::string& utf8) override { return utf8; }
  std::string_view name_utf8(const FolderEntry& entry, std::string& /*scratch*/) override {
    return entry.native;
  }
  void cp932_name(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override {
    names_.to_cp932(utf8, cp932, starts);
  }

  cli::StringSink out;
  cli::StringSink err;

 private:
  PosixFileSystem& fs_;
  Cp932Names& names_;
  const std::string& input_;
};

}  // namespace

struct EngineRunner::Parts {
  PosixFileSystem fs;
  Cp932Names names;
};

EngineRunner::EngineRunner() : parts_(std::make_unique<Parts>()) {}
EngineRunner::~EngineRunner() = default;

EngineResult EngineRunner::run(const std::vector<std::string>& args, const std::string& input) {
  TestSystem system(parts_->fs, parts_->names, input);
  EngineResult r;
  r.status = cli::run_qvn_check(args, system);
  r.out = std::move(system.out.text);
  r.err = std::move(system.err.text);
  return r;
}

}  // namespace qvn::model
