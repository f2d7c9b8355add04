// The options the one web environment of the process is made with, as COM
// objects of our own: the runtime's own texts in Spanish, the profile folder
// held by this process alone, and the program's `quillora` scheme.
#pragma once

#include "shell/windows/com_ref.h"
#include "shell/windows/sdk.h"

namespace quillora::shell::windows {

inline constexpr const wchar_t* kRuntimeLanguage = L"es";
inline constexpr const wchar_t* kLocalScheme = L"quillora";
// The runtime version that the pinned SDK corresponds to: the runtime
// binaries must be compatible with it.
inline constexpr const wchar_t* kBuiltForRuntime = L"144.0.3719.77";

ComRef<ICoreWebView2EnvironmentOptions> make_environment_options();

}  // namespace quillora::shell::windows
