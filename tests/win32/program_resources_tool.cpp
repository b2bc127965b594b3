// qvn-resources.exe PROGRAM.exe...: prints, for each program, what Windows shows of it: its
// icon QVN, and the version information's original file name, product and versions.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring version_text(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"-";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

void describe(const wchar_t* path) {
  HMODULE module =
      LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  const bool icon = module != nullptr && FindResourceW(module, L"QVN", RT_GROUP_ICON) != nullptr;
  if (module != nullptr) FreeLibrary(module);
  std::vector<char> info(GetFileVersionInfoSizeW(path, nullptr));
  if (info.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data())) {
    std::wprintf(L"icon=%ls version=none\n", icon ? L"QVN" : L"none");
    return;
  }
  std::wprintf(L"icon=%ls name=%ls product=%ls version=%ls\n", icon ? L"QVN" : L"none",
               version_text(info, L"OriginalFilename").c_str(),
               version_text(info, L"ProductName").c_str(),
               version_text(info, L"ProductVersion").c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) describe(argv[i]);
  return argc > 1 ? 0 : 2;
}
