// WebView2Loader.dll, loaded at run time by its full path beside the
// executable: the program links statically, and a missing DLL must end in our
// own message rather than in the system's refusal to start the program.
#pragma once

#include <windows.h>
// clang-format off
#include <WebView2.h>
// clang-format on

#include <filesystem>
#include <memory>
#include <string>

namespace quillora::shell::windows {

class WebView2Loader {
 public:
  using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(
      PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
  using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

  // The loader at `dll` (an absolute path), or the HRESULT of the failure:
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) or ERROR_MOD_NOT_FOUND when the
  // file is missing, ERROR_PROC_NOT_FOUND when an entry point is.
  static HRESULT load(const std::filesystem::path& dll, std::unique_ptr<WebView2Loader>& loader);

  ~WebView2Loader();
  WebView2Loader(const WebView2Loader&) = delete;
  WebView2Loader& operator=(const WebView2Loader&) = delete;

  // CreateCoreWebView2EnvironmentWithOptions, the installed runtime.
  HRESULT create_environment(const std::filesystem::path& user_data_folder,
                             ICoreWebView2EnvironmentOptions* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
  // The installed runtime's version, or the HRESULT of the failure (no runtime:
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
  HRESULT browser_version(std::wstring& version);

  CreateEnvironment create_environment_function() const { return create_; }

 private:
  WebView2Loader(HMODULE module, CreateEnvironment create, BrowserVersion version)
      : module_(module), create_(create), version_(version) {}

  HMODULE module_;
  CreateEnvironment create_;
  BrowserVersion version_;
};

// True when `hr` says that the loader or the runtime is not installed.
bool is_missing_runtime(HRESULT hr);

// The folder of the running executable.
std::filesystem::path executable_folder();

}  // namespace quillora::shell::windows
