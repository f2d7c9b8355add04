#include "shell/windows/system_handover.h"

// windows.h first: the shell headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {

bool open_with_system(std::string_view url) {
  if (url.empty()) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::wstring target = wide(url);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error dialogs of the system's; the failure comes back to the rules.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) != FALSE;
}

bool show_in_folder(const std::filesystem::path& file) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(file, error);
  if (error) return false;
  if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(absolute.c_str())) {
    HRESULT hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    if (SUCCEEDED(hr)) return true;
  }
  // The file is gone (moved or deleted): its folder, when that still exists.
  auto folder = absolute.parent_path();
  if (!std::filesystem::is_directory(folder, error)) return false;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) != FALSE;
}

}  // namespace quillora::shell::windows
