// Why the program could not start, told in a native dialog titled
// "Quillora": the user sees every start failure, and a missing web runtime
// comes with the offer to open the vendor's download page.
#pragma once

#include <string>

namespace quillora::shell::windows {

struct StartFailure {
  enum class Kind {
    kNoRuntime,    // the web view's runtime (or its loader) is not installed
    kProfileHeld,  // another copy of the program holds the profile
    kNoAnswer,     // another copy runs but did not take this start over
    kFolder,       // the profile folder cannot be made
    kEnvironment,  // the web view's environment failed to start
    kOther,        // anything else; `detail` says what
  };
  Kind kind = Kind::kOther;
  std::string detail;  // a folder, an error code or a message (UTF-8)
};

inline constexpr const char* kDialogTitle = "Quillora";
// The vendor's page from which the runtime is installed.
inline constexpr const char* kRuntimeDownloadPage =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

// The dialog's sentence for `failure`.
std::string start_failure_text(const StartFailure& failure);

// Shows the dialog on the calling (UI) thread and waits for the user; for a
// missing runtime, opens the download page when the user asks. Test builds
// write the dialog to the file named by QUILLORA_TEST_DIALOG_FILE instead,
// when it is set, and open nothing.
void show_start_failure(const StartFailure& failure);

}  // namespace quillora::shell::windows
