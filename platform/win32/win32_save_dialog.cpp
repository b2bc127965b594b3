#include "platform/win32/win32_save_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <string>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"

namespace qvn {
namespace {

// The longest path the system takes (in the \\?\ form), in characters with the final null.
constexpr std::size_t kLongestPath = 32768;
constexpr const wchar_t* kDialogProp = L"qvn.save";

// What the dialog's own window procedure needs to take a long name over.
struct LongName {
  const SaveDialogDef* def = nullptr;
  WNDPROC dialog_proc = nullptr;
  std::optional<std::filesystem::path> chosen;
};

std::wstring dialog_text(HWND dialog, UINT message) {
  std::wstring text(kLongestPath, L'\0');
  const auto n = SendMessageW(dialog, message, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(n > 0 ? static_cast<std::size_t>(n) - 1 : 0);
  return text;
}

bool is_absolute(const std::wstring& typed) {
  return typed.rfind(L"\\\\", 0) == 0 ||
         (typed.size() > 2 && typed[1] == L':' && (typed[2] == L'\\' || typed[2] == L'/'));
}

// The path the typed name makes, as the dialog would make it.
std::wstring typed_path(HWND dialog) {
  const std::wstring typed = dialog_text(dialog, CDM_GETSPEC);
  if (typed.empty() || is_absolute(typed)) return typed;
  return dialog_text(dialog, CDM_GETFOLDERPATH) + L"\\" + typed;
}

std::wstring system_words(DWORD error) {
  return wide_from_utf8(status_from_win32(error).reason);
}

// A box over the dialog under its own title, as its own warnings and questions are.
int ask(HWND dialog, const std::wstring& text, UINT buttons) {
  std::wstring title(256, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(dialog, title.data(), 256)));
  return MessageBoxW(dialog, text.c_str(), title.c_str(), buttons | MB_ICONEXCLAMATION);
}

// The dialog's checks on a path that it cannot hold itself; true when the path is taken.
bool take_long_path(HWND dialog, LongName& state, const std::wstring& path) {
  const std::wstring full = verbatim_path(path);
  const std::wstring folder = full.substr(0, full.find_last_of(L'\\'));
  const DWORD folder_attributes = GetFileAttributesW(folder.c_str());
  if (state.def->path_must_exist && (folder_attributes == INVALID_FILE_ATTRIBUTES ||
                                     (folder_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
    ask(dialog, system_words(ERROR_PATH_NOT_FOUND), MB_OK);
    return false;
  }
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ask(dialog, system_words(ERROR_ACCESS_DENIED), MB_OK);
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && state.def->overwrite_prompt) {
    std::wstring question = wide_from_utf8(state.def->replace_question_utf8);
    const std::wstring name = full.substr(full.find_last_of(L'\\') + 1);
    if (const std::size_t at = question.find(L"%1"); at != std::wstring::npos) {
      question.replace(at, 2, name);
    }
    if (ask(dialog, question, MB_YESNO) != IDYES) return false;
  }
  state.chosen = std::filesystem::path(path);
  return true;
}

LRESULT CALLBACK dialog_proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = static_cast<LongName*>(GetPropW(dialog, kDialogProp));
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    const std::wstring path = typed_path(dialog);
    if (path.size() >= kLongestPath - 8) {  // room for the \\?\UNC\ form and the null
      MessageBoxW(dialog, wide_from_utf8(state->def->name_too_long_utf8).c_str(),
                  wide_from_utf8(state->def->error_caption_utf8).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    if (path.size() >= MAX_PATH) {
      // Ended as a cancel; the path chosen is kept here.
      if (take_long_path(dialog, *state, path)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
  }
  if (msg == WM_NCDESTROY) {
    RemovePropW(dialog, kDialogProp);
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->dialog_proc));
  }
  return CallWindowProcW(state->dialog_proc, dialog, msg, wp, lp);
}

// The explorer-style dialog's hook: its parent is the dialog itself, whose OK it watches.
UINT_PTR CALLBACK hook(HWND child, UINT msg, WPARAM /*wp*/, LPARAM lp) {
  if (msg != WM_INITDIALOG) return 0;
  HWND dialog = GetParent(child);
  auto* state = reinterpret_cast<LongName*>(reinterpret_cast<OPENFILENAMEW*>(lp)->lCustData);
  SetPropW(dialog, kDialogProp, state);
  state->dialog_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(dialog_proc)));
  return 0;
}

// The folder to start in, in a form the dialog can hold: a long one by its short name, or, where
// that is still too long, by the nearest folder above it that fits.
std::wstring start_folder() {
  std::wstring here(GetCurrentDirectoryW(0, nullptr), L'\0');
  here.resize(GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data()));
  if (here.size() < MAX_PATH) return here;
  const std::wstring verbatim = verbatim_path(here);
  std::wstring short_form(kLongestPath, L'\0');
  short_form.resize(GetShortPathNameW(verbatim.c_str(), short_form.data(),
                                      static_cast<DWORD>(short_form.size())));
  if (short_form.rfind(L"\\\\?\\", 0) == 0) short_form.erase(0, 4);
  if (short_form.empty()) short_form = here;
  while (short_form.size() >= MAX_PATH) short_form.resize(short_form.find_last_of(L'\\'));
  return short_form;
}

}  // namespace

std::optional<std::filesystem::path> run_save_dialog(HWND owner, const SaveDialogDef& def) {
  std::wstring filter = wide_from_utf8(def.filter_description_utf8);
  filter.push_back(L'\0');
  filter += wide_from_utf8(def.filter_pattern);
  filter.push_back(L'\0');
  const std::wstring preset = wide_from_utf8(def.preset_name);
  std::wstring file(kLongestPath, L'\0');
  const std::wstring title = wide_from_utf8(def.title_utf8);
  const std::wstring extension = wide_from_utf8(def.default_extension);
  // Given no folder, the dialog would open where this program last saved, not here.
  const std::wstring here = start_folder();
  LongName state{&def, nullptr, std::nullopt};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = here.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  ofn.lpfnHook = hook;
  ofn.lCustData = reinterpret_cast<LPARAM>(&state);
  if (def.overwrite_prompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (def.path_must_exist) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (def.hide_read_only) ofn.Flags |= OFN_HIDEREADONLY;
  if (def.keep_current_directory) ofn.Flags |= OFN_NOCHANGEDIR;
  std::copy(preset.begin(), preset.end(), file.begin());
  if (GetSaveFileNameW(&ofn) != 0) return std::filesystem::path(file.c_str());
  // Anything else is a cancel, or a dialog that could not be shown: a name too long for the
  // buffer (FNERR_BUFFERTOOSMALL) never reaches the dialog, which is told so while it stays up.
  return state.chosen;
}

}  // namespace qvn
