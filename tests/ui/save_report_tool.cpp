// Saves the report of one missing number, 3, of the folder C:\a at PATH as the window program
// does once its save dialog has closed, and prints "saved", or the step and the code that the
// fatal error report would name: each build prints the same line for the same fault.
//   qvn-save-report PATH
#include <cstdio>

#include "tests/check/number_ranges.h"
#include "ui/fatal_error.h"
#include "ui/report_save.h"

#ifdef _WIN32
#include "platform/win32/win32_file_system.h"
using PlatformFileSystem = qvn::Win32FileSystem;
#else
#include "platform/posix/posix_file_system.h"
using PlatformFileSystem = qvn::PosixFileSystem;
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qvn-save-report PATH\n", stderr);
    return 2;
  }
  PlatformFileSystem fs;
  qvn::Pacer pacer;
  try {
    (void)qvn::save_report(fs, argv[1], "C:\\a", {qvn::test::range(3, 1)}, pacer);
    std::puts("saved");
  } catch (const qvn::FatalError& e) {
    std::printf("step %d code %d\n", e.step(), e.code());
  }
  return 0;
}
