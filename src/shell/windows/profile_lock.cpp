#include "shell/windows/profile_lock.h"

namespace quillora::shell::windows {

std::unique_ptr<ProfileLock> ProfileLock::take(const std::filesystem::path& folder,
                                               Failure& failure) {
  auto file = folder / L"lock";
  // No sharing: any other open of the file fails while this handle lives,
  // and the system closes it when the process ends, however it ends.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    failure = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Failure::kHeld
                                                                                : Failure::kOther;
    return nullptr;
  }
  failure = Failure::kNone;
  return std::unique_ptr<ProfileLock>(new ProfileLock(handle));
}

ProfileLock::~ProfileLock() { CloseHandle(file_); }

}  // namespace quillora::shell::windows
