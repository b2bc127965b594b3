// Listing loops of the Windows build, to time under Wine beside qvn-check.exe:
//   win_list_loop find FOLDER    FindFirstFileExW and FindNextFileW, as the program listed before
//   win_list_loop names FOLDER   the program's listing of names alone
//   win_list_loop types FOLDER   the program's listing with each entry's type
// Prints how many entries it saw, so that no loop can be left out.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_folder_reader.h"

namespace {

long find_loop(const std::wstring& folder) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileExW(qvn::long_path(folder + L"\\*.*").c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return -1;
  long entries = 0;
  do {
    ++entries;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

long program_loop(const std::wstring& folder, qvn::FolderDetail detail) {
  long entries = 0;
  const qvn::FsStatus s =
      qvn::read_folder(folder, detail, [&](const qvn::ReadEntry& /*entry*/) { ++entries; });
  return s.ok() ? entries : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view how = argc == 3 ? argv[1] : L"";
  long entries = -1;
  if (how == L"find") {
    entries = find_loop(argv[2]);
  } else if (how == L"names" || how == L"types") {
    entries = program_loop(argv[2],
                           how == L"names" ? qvn::FolderDetail::names : qvn::FolderDetail::types);
  } else {
    std::fputs("usage: win_list_loop find|names|types FOLDER\n", stderr);
    return 2;
  }
  if (entries < 0) {
    std::fputs("cannot list the folder\n", stderr);
    return 2;
  }
  std::printf("%ld\n", entries);
  return 0;
}
