// A second process for the Win32 tests:
//   instance APP_ID READY RECEIVED  claims the single instance; as the first
//       copy, writes READY, waits for a later start and writes its command
//       line to RECEIVED (exit 0), or gives up after 30 s (exit 3); as a
//       later copy, hands over and exits 0 (4 when nobody answered).
//   lock FOLDER READY SECONDS  holds the profile lock of FOLDER for SECONDS
//       (exit 0; 5 when it could not be taken).
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

#include "shell/windows/profile_lock.h"
#include "shell/windows/single_instance.h"
#include "shell/windows/ui_thread.h"
#include "shell/windows/wide_text.h"

using namespace quillora::shell::windows;

namespace {

void write_file(const std::wstring& path, const std::string& text) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

int instance(const std::wstring& app_id, const std::wstring& ready, const std::wstring& received) {
  UiThread ui;
  std::unique_ptr<SingleInstance> claim;
  auto outcome = SingleInstance::claim(
      app_id, GetCommandLineW(),
      [&](const std::wstring& line) {
        write_file(received, utf8(line));
        ui.quit(0);
      },
      claim);
  if (outcome == SingleInstance::Outcome::kHandedOver) return 0;
  if (outcome == SingleInstance::Outcome::kNoAnswer) return 4;
  write_file(ready, "ready");
  ui.post_after(std::chrono::seconds(30), [&] { ui.quit(3); });
  return ui.run();
}

int lock(const std::wstring& folder, const std::wstring& ready, int seconds) {
  ProfileLock::Failure failure;
  auto held = ProfileLock::take(folder, failure);
  if (!held) return 5;
  write_file(ready, "ready");
  Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"instance" && argc >= 5) return instance(argv[2], argv[3], argv[4]);
  if (mode == L"lock" && argc >= 5) return lock(argv[2], argv[3], _wtoi(argv[4]));
  return 2;
}
