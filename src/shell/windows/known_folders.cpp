/*
 * Asks the system for the user's folders and turns a failed or empty answer into nullopt.
 */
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
  // Freed whether or not the call succeeded; CoTaskMemFree accepts null.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> profile_folder(const std::wstring& app_id) {
  // The id becomes a single folder name, so separators, characters Windows forbids in names, "."
  // and ".." are refused; ".." would name the parent of the local data folder.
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

}  // namespace quillora::shell::windows
