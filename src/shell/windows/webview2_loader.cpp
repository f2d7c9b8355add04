/*
 * Loads the WebView2 loader DLL at run time and calls its two entry points through plain function
 * pointers. An instance comes only from load and owns the module, so a pointer taken with
 * create_environment_function is good only while that instance lives. Failures travel as HRESULTs,
 * which is_missing_runtime sorts into "not installed" and everything else.
 */
#include "shell/windows/webview2_loader.h"

namespace quillora::shell::windows {

HRESULT WebView2Loader::load(const std::filesystem::path& dll,
                             std::unique_ptr<WebView2Loader>& loader) {
  if (!dll.is_absolute()) return E_INVALIDARG;
  // The full path and LOAD_WITH_ALTERED_SEARCH_PATH: the DLL beside the
  // executable and nothing found along the search path, nor its own imports
  // looked up in the current folder.
  HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  auto create = reinterpret_cast<CreateEnvironment>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  auto version = reinterpret_cast<BrowserVersion>(reinterpret_cast<void*>(
      GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  // Both entry points or nothing. No object owns the module yet, so it is freed by hand here.
  if (!create || !version) {
    FreeLibrary(module);
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  }
  loader.reset(new WebView2Loader(module, create, version));
  return S_OK;
}

WebView2Loader::~WebView2Loader() { FreeLibrary(module_); }

HRESULT WebView2Loader::create_environment(
    const std::filesystem::path& user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return create_(nullptr, user_data_folder.c_str(), options, handler);
}

HRESULT WebView2Loader::browser_version(std::wstring& version) {
  LPWSTR text = nullptr;
  HRESULT hr = version_(nullptr, &text);
  // A success without a text becomes the code that is_missing_runtime counts as no runtime; on any
  // failure `version` keeps its old value.
  if (SUCCEEDED(hr) && !text) hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (SUCCEEDED(hr)) version = text;
  if (text) CoTaskMemFree(text);
  return hr;
}

bool is_missing_runtime(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
         hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

std::filesystem::path executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut short, so the buffer doubles, from
    // 260 to 520 characters, and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
}

}  // namespace quillora::shell::windows
