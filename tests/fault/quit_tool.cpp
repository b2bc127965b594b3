// The window program on the headless front end, started in the current directory and told to
// quit after choosing the first rule: the road on which qvn.ini is written. It prints what the
// program showed, one line each, and ends with the program's status; 3 when the front end itself
// ran out of memory. A fatal report at start-up comes before the quit click, which cannot answer
// it: the script then stops the program there, and the report is the last line shown.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "app/main_sequence.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/posix/posix_file_system.h"

namespace {

void show(const qvn::HeadlessToolkit& toolkit) {
  for (const std::string& line : toolkit.log()) std::printf("%s\n", line.c_str());
}

}  // namespace

int main() {
  try {
    qvn::HeadlessToolkit toolkit;
    toolkit.click("RADIO1").click("BUTTON2").ok();
    qvn::PosixFileSystem fs;
    try {
      const int status = qvn::run_program(toolkit, fs, {"quorvane.EXE"});
      show(toolkit);
      return status;
    } catch (const std::logic_error&) {
      show(toolkit);
      return qvn::kExitFatal;
    }
  } catch (const std::bad_alloc&) {
    return 3;
  }
}
