// qvn-resources.exe PROGRAM.exe...: prints, for each program, what Windows shows of it: its
// icon QVN with the size and bits a pixel of each of its images, and the version information's
// original file name, product and versions.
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

// An icon group's directory entry, as the resource compiler lays it out.
#pragma pack(push, 2)
struct IconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The images of the icon group QVN as SIZExBITS,... (a width of 0 stands for 256), or "".
std::wstring icon_images(HMODULE module) {
  HRSRC found = module == nullptr ? nullptr : FindResourceW(module, L"QVN", RT_GROUP_ICON);
  HGLOBAL loaded = found == nullptr ? nullptr : LoadResource(module, found);
  const auto* group = static_cast<const WORD*>(loaded == nullptr ? nullptr : LockResource(loaded));
  if (group == nullptr) return {};
  const auto* entries = reinterpret_cast<const IconEntry*>(group + 3);
  std::wstring images;
  for (WORD i = 0; i < group[2]; ++i) {
    const int size = entries[i].width == 0 ? 256 : entries[i].width;
    images +=
        (i == 0 ? L"" : L",") + std::to_wstring(size) + L"x" + std::to_wstring(entries[i].bits);
  }
  return images;
}

void describe(const wchar_t* path) {
  HMODULE module =
      LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  const std::wstring images = icon_images(module);
  const std::wstring icon = images.empty() ? L"none" : L"QVN(" + images + L")";
  if (module != nullptr) FreeLibrary(module);
  std::vector<char> info(GetFileVersionInfoSizeW(path, nullptr));
  if (info.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data())) {
    std::wprintf(L"icon=%ls version=none\n", icon.c_str());
    return;
  }
  std::wprintf(L"icon=%ls name=%ls product=%ls version=%ls\n", icon.c_str(),
               version_text(info, L"OriginalFilename").c_str(),
               version_text(info, L"ProductName").c_str(),
               version_text(info, L"ProductVersion").c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) describe(argv[i]);
  return argc > 1 ? 0 : 2;
}
