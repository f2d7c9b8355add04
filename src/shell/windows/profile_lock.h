// Keeps a second copy of the program off the profile a running copy uses
// (the web view's data folder, the window's geometry): a file in the profile
// folder held open without sharing for as long as the program runs. The
// single-instance guard normally keeps a second copy away already; this also
// holds against another session of the same user or a copy started with a
// different identifier on the same folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

namespace quillora::shell::windows {

class ProfileLock {
 public:
  enum class Failure { kNone, kHeld, kOther };

  // Locks `folder` (which must exist); `failure` says why when null is returned.
  static std::unique_ptr<ProfileLock> take(const std::filesystem::path& folder, Failure& failure);

  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  explicit ProfileLock(HANDLE file) : file_(file) {}
  HANDLE file_;
};

}  // namespace quillora::shell::windows
