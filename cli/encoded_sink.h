// Text in the bytes chosen for it (--encoding, or the code page of Windows' console): UTF-8 as
// the command makes it, or code page 932, each character that it cannot hold written "?". A
// console that takes characters gets the UTF-8 text as it is. Depends on the file-system seam,
// whose conversion to code page 932 it uses.
#pragma once

#include <string>
#include <vector>

#include "cli/language.h"
#include "cli/output.h"
#include "platform/file_system.h"

namespace qvn::cli {

class EncodedSink final : public Sink {
 public:
  EncodedSink(Sink& sink, FileSystem& fs, TextEncoding encoding)
      : sink_(sink), fs_(fs), encoding_(encoding) {}
  void set_encoding(TextEncoding encoding) { encoding_ = encoding; }
  bool write(std::string_view bytes) override;
  bool takes_characters() const override { return sink_.takes_characters(); }
  std::string failure() const override { return sink_.failure(); }

 private:
  Sink& sink_;
  FileSystem& fs_;
  TextEncoding encoding_;
  std::string pending_;  // the start of a character whose last bytes have not come yet
  std::string converted_;
  std::vector<std::size_t> starts_;
};

}  // namespace qvn::cli
