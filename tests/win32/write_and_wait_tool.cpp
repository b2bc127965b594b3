// qvn-write-and-wait.exe TARGET EVENT: starts writing TARGET through the program's file writer,
// signals the named event once the first bytes are written, and waits to be killed.
#include <windows.h>

#include <memory>

#include "platform/win32/win32_file_system.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  qvn::Win32FileSystem fs;
  std::unique_ptr<qvn::FileWriter> writer;
  if (!fs.open_writer(argv[1], writer).ok() || !writer->write("half of a report").ok()) return 1;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (ready == nullptr || SetEvent(ready) == 0) return 1;
  Sleep(INFINITE);
  return 0;
}
