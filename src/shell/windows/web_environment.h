// The one web environment of the process, made through a factory that
// tests replace with a stand-in runtime (the real one is the loader's
// CreateCoreWebView2EnvironmentWithOptions), with the program's options.
#pragma once

#include <filesystem>
#include <functional>

#include "shell/windows/com_ref.h"
#include "shell/windows/sdk.h"

namespace quillora::shell::windows {

using EnvironmentFactory = std::function<HRESULT(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// Calls `done` once, with the environment or the failure (a failure of the
// call itself or one its completion reports).
void create_environment(const EnvironmentFactory& factory,
                        const std::filesystem::path& user_data_folder,
                        std::function<void(ComRef<ICoreWebView2Environment>, HRESULT)> done);

}  // namespace quillora::shell::windows
