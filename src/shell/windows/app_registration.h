// The program's identity for the system's notifications, written for the
// current user at every start and repaired where it changed: the
// AppUserModelID, the Start-menu shortcut that carries it and the toast
// activator's class id (an unpackaged program's toasts are dropped without
// one), and the class's LocalServer32 entry, so that the system starts the
// program for a click on a toast when it is not running.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell::windows {

struct AppRegistration {
  std::wstring app_user_model_id;
  std::wstring display_name;
  GUID activator_clsid{};
  std::filesystem::path program;   // the running quillora.exe
  std::filesystem::path shortcut;  // the Start-menu shortcut (.lnk)
};

// The toast activator's class id for an application identifier: a
// name-based (SHA-1) UUID, so that builds for different services never
// claim each other's clicks, and the same build always names the same class.
std::optional<GUID> toast_activator_clsid(std::wstring_view app_user_model_id);

// "{XXXXXXXX-XXXX-...}", as the registry writes class ids.
std::wstring clsid_text(const GUID& clsid);

// This program's registration: the shortcut "Quillora.lnk" in the user's
// Start-menu programs folder, the running executable. nullopt when a folder
// or the class id cannot be had.
std::optional<AppRegistration> this_program_registration(const std::wstring& app_user_model_id);

// What is in place for the current user now.
struct RegisteredState {
  std::wstring local_server;           // the class's LocalServer32 command
  std::wstring custom_activator;       // AppUserModelId\<id>\CustomActivator
  std::wstring shortcut_target;        // the shortcut's program
  std::wstring shortcut_app_id;        // its System.AppUserModel.ID
  std::optional<GUID> shortcut_clsid;  // its System.AppUserModel.ToastActivatorCLSID
};
RegisteredState read_registration(const AppRegistration& registration);

// Writes what is missing or differs; the shortcut file is rewritten only
// then. false when something could not be written (then toasts would be
// dropped by the system, so the program shows none).
bool register_app(const AppRegistration& registration);

// The process's own AppUserModelID, so its windows group under the
// shortcut's identity on the taskbar.
bool set_process_app_id(const std::wstring& app_user_model_id);

}  // namespace quillora::shell::windows
