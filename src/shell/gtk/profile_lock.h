// Keeps a second copy of the program off the profile that a running copy
// uses (cookies, local storage, the window's geometry). With a session bus
// the single-instance guard hands a later start over to the running copy;
// without one every start would be its own primary instance, so each
// primary instance also holds this lock for as long as it runs.
#pragma once

#include <memory>
#include <string>

#include "shell/shell.h"

namespace quillora::gtk {

class ProfileLock {
 public:
  explicit ProfileLock(int fd) : fd_(fd) {}
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  int fd_;
};

// Locks the profile folder `folder` (created when missing); fails with a
// message for the user when another copy holds it.
shell::Expected<std::unique_ptr<ProfileLock>> lock_profile(const std::string& folder);

}  // namespace quillora::gtk
