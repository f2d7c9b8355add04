#include "shell/windows/known_folders.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace quillora::shell::windows {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id, DWORD flags) {
  PWSTR path = nullptr;
  HRESULT hr = SHGetKnownFolderPath(id, flags, nullptr, &path);
  std::optional<std::filesystem::path> folder;
  if (SUCCEEDED(hr) && path && *path) folder = std::filesystem::path(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> profile_folder(const std::wstring& app_id) {
  if (app_id.empty() || app_id.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos ||
      app_id == L"." || app_id == L"..") {
    return std::nullopt;
  }
  auto base = known_folder(FOLDERID_LocalAppData, KF_FLAG_DEFAULT);
  if (!base) return std::nullopt;
  return *base / app_id;
}

std::optional<std::filesystem::path> downloads_folder() {
  return known_folder(FOLDERID_Downloads, KF_FLAG_CREATE);
}

std::filesystem::path temporary_folder() {
  // GetTempPath2W where the system has it (it keeps SYSTEM's files apart);
  // older systems and Wine have only GetTempPathW.
  using TempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  static auto temp_path2 = reinterpret_cast<TempPath2>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = temp_path2 ? temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return std::filesystem::temp_directory_path();
  return std::filesystem::path(std::wstring(buffer, n));
}

}  // namespace quillora::shell::windows
