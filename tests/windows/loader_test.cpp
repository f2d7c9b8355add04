// The web view's loader, loaded by full path; without a runtime (as under
// Wine) starting the environment answers that it is missing.
#include <gtest/gtest.h>

#include "shell/windows/webview2_loader.h"
#include "test_process.h"

namespace quillora::shell::windows {
namespace {

// Covers loading the WebView2 loader DLL and sorting its failures into a missing runtime and
// everything else. load fills in the loader only when it succeeds. The last test drives a real
// loader DLL where no runtime is installed: create_environment may fail at once or later through
// the Completed handler, and both ways must end in the same file-not-found code.
TEST(WebView2Loader, AMissingOrRelativeDllIsReportedNotSearchedFor) {
  std::unique_ptr<WebView2Loader> loader;
  auto missing = test::fresh_folder(L"loader") / L"WebView2Loader.dll";
  HRESULT hr = WebView2Loader::load(missing, loader);
  EXPECT_TRUE(is_missing_runtime(hr)) << std::hex << hr;
  EXPECT_EQ(loader, nullptr);
  // A bare name would be looked up along the search path: refused.
  EXPECT_EQ(WebView2Loader::load(L"WebView2Loader.dll", loader), E_INVALIDARG);
  EXPECT_EQ(loader, nullptr);
}

TEST(WebView2Loader, ADllWithoutTheEntryPointsIsRefused) {
  std::unique_ptr<WebView2Loader> loader;
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // version.dll is a real system library, so it loads, and the failure comes from looking up the
  // entry points.
  HRESULT hr = WebView2Loader::load(std::filesystem::path(system) / L"version.dll", loader);
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(loader, nullptr);
}

TEST(WebView2Loader, MissingRuntimeCodesAreToldApartFromOtherFailures) {
  for (HRESULT hr :
       {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
        HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)}) {
    EXPECT_TRUE(is_missing_runtime(hr)) << std::hex << hr;
  }
  // ERROR_PROC_NOT_FOUND belongs here: the DLL was found but lacks a function, which is not a
  // missing runtime.
  for (HRESULT hr : {S_OK, E_FAIL, E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                     HRESULT_FROM_WIN32(ERROR_INVALID_STATE)}) {
    EXPECT_FALSE(is_missing_runtime(hr)) << std::hex << hr;
  }
}

// The environment's completion, counting its calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Completed final : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) ||
        IsEqualIID(riid, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)) {
      *out = this;
      // No reference is counted for the pointer handed out, since AddRef and Release return
      // constants and never delete.
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the test's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment*) override {
    ++calls;
    code = result;
    return S_OK;
  }
  int calls = 0;
  HRESULT code = S_OK;
};
#pragma GCC diagnostic pop

TEST(WebView2Loader, TheSdksLoaderWithoutARuntimeAnswersFileNotFound) {
  std::unique_ptr<WebView2Loader> loader;
  ASSERT_EQ(WebView2Loader::load(QUILLORA_TEST_LOADER_DLL, loader), S_OK);
  ASSERT_NE(loader, nullptr);
  std::wstring version;
  EXPECT_EQ(loader->browser_version(version), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // The completion is delivered to this single-threaded apartment through its message queue, so
  // COM comes first and the loop below must pump.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    Completed completed;
    HRESULT hr =
        loader->create_environment(test::fresh_folder(L"environment"), nullptr, &completed);
    if (SUCCEEDED(hr)) {
      // The failure then comes through the completion, on this thread's messages.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (completed.calls == 0 && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // The queue is drained before this wait, which wakes only for newly arrived input. The 100
        // ms limit lets the loop look at the deadline again even when nothing arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      }
      EXPECT_EQ(completed.calls, 1);
      // From here the late failure is judged by the same checks as an immediate one.
      hr = completed.code;
    } else {
      EXPECT_EQ(completed.calls, 0) << "a failed call must not also complete";
    }
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) << std::hex << hr;
    EXPECT_TRUE(is_missing_runtime(hr));
  }
  CoUninitialize();
}

}  // namespace
}  // namespace quillora::shell::windows
