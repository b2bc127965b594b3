// The program from its main window's creation to its end: start-up, the event loop, shutdown,
// and the one place where fatal errors become the fatal error report.
#pragma once

#include <chrono>
#include <string>

#include "platform/file_system.h"
#include "platform/toolkit.h"

namespace qvn {

struct ProgramOptions {
  std::string title;  // the executable's base name followed by ".EXE"
  std::chrono::nanoseconds serve_interval = std::chrono::milliseconds(10);
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;

// Returns the exit status: kExitOk after Quit or a closed main window, kExitFatal after the
// fatal error report or when the main window cannot be made.
int run_program(Toolkit& toolkit, FileSystem& fs, const ProgramOptions& options);

}  // namespace qvn
