// Where the command's text goes: a stream of bytes, buffered here; depends on nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvn::cli {

// A sink the platform provides: standard output, standard error, a file, or a test's string.
class Sink {
 public:
  virtual ~Sink() = default;
  // False when the bytes could not all be taken.
  virtual bool write(std::string_view bytes) = 0;
  // True for a console that takes characters (UTF-8 text shown as such), not bytes.
  virtual bool takes_characters() const { return false; }
  // Why the last write failed, in the platform's words; empty where nothing failed.
  virtual std::string failure() const { return {}; }
};

// Text built in a buffer and handed to the sink in large pieces; remembers a failed write.
class Output {
 public:
  explicit Output(Sink& sink) : sink_(sink) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { flush(); }

  std::string& buffer() { return buffer_; }
  Output& operator<<(std::string_view text) {
    buffer_.append(text);
    return *this;
  }
  Output& operator<<(char c) {
    buffer_.push_back(c);
    if (c == '\n' && buffer_.size() >= kPieceBytes) flush();
    return *this;
  }
  // Hands the buffer over once it has grown past a piece.
  void maybe_flush() {
    if (buffer_.size() >= kPieceBytes) flush();
  }
  // Takes back the text after the last line end: a line that a failure cut short, before the
  // line that tells the failure.
  void drop_unfinished_line() {
    const std::size_t end = buffer_.rfind('\n');
    buffer_.resize(end == std::string::npos ? 0 : end + 1);
  }
  bool flush() {
    if (!buffer_.empty()) ok_ = sink_.write(buffer_) && ok_;
    buffer_.clear();
    return ok_;
  }
  std::string failure() const { return sink_.failure(); }

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;
  Sink& sink_;
  std::string buffer_;
  bool ok_ = true;
};

}  // namespace qvn::cli
