// Text of the command qvn-check on Windows: UTF-8 bytes become wide characters for a console
// (WriteConsoleW) and stay UTF-8 bytes for a file or a pipe. Only qvn-check.exe uses this; it
// depends on nothing of the program but the sink it fills.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "cli/output.h"

namespace qvn {

class Win32ConsoleSink final : public cli::Sink {
 public:
  // `handle` is a standard handle or any handle the sink may write to; it is not closed.
  explicit Win32ConsoleSink(HANDLE handle);
  bool write(std::string_view bytes) override;
  bool takes_characters() const override { return console_; }
  std::string failure() const override { return failure_; }

 private:
  bool write_console(std::string_view utf8);
  bool write_bytes(std::string_view bytes);

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;  // the start of a character whose last bytes have not come yet
  std::string failure_;
};

}  // namespace qvn
