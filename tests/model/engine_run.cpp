/*
 * Runs the qvn-check command inside the test process and returns its status and both outputs as
 * strings. run wraps the input text and the file system in a TestSystem, which serves the text
 * when the listing "-" is opened and collects what is written. The file system lasts as long as
 * the runner; the sinks are new for each run.
 */
#include "tests/model/engine_run.h"

#include <algorithm>
#include <cstring>

#include "cli/command.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/string_sink.h"

namespace qvn::model {
namespace {

class TextSource final : public cli::Source {
 public:
  explicit TextSource(const std::string& text) : text_(text) {}
  // Once the text is used up, n is 0 and the read still reports true with no bytes.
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
  TestSystem(PosixFileSystem& fs, const std::string& input) : fs_(fs), input_(input) {}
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

  cli::StringSink out;
  cli::StringSink err;

 private:
  PosixFileSystem& fs_;
  const std::string& input_;
};

}  // namespace

struct EngineRunner::Parts {
  PosixFileSystem fs;
};

EngineRunner::EngineRunner() : parts_(std::make_unique<Parts>()) {}
// Defined here, where Parts is complete, because unique_ptr must see the whole type to delete it.
EngineRunner::~EngineRunner() = default;

EngineResult EngineRunner::run(const std::vector<std::string>& args, const std::string& input) {
  TestSystem system(parts_->fs, input);
  EngineResult r;
  r.status = cli::run_qvn_check(args, system);
  r.out = std::move(system.out.text);
  r.err = std::move(system.err.text);
  return r;
}

}  // namespace qvn::model
