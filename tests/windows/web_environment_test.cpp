// The one web environment: the options the runtime is given, and each way a
// start can fail, through a stand-in environment factory.
#include "shell/windows/web_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/windows/environment_options.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

// Calls create_environment with lambdas in place of the runtime's factory, and checks both what
// reaches the factory and what comes back to the caller. In the first test the lambda copies the
// options through read into a SeenOptions while the call is still running, then completes with a
// failure. In the second the lambda completes with a failure and returns it as well. Both
// completions run inside the create_environment call, so the tests assert on their locals as soon
// as it returns.
struct SeenOptions {
  std::string language;
  BOOL exclusive = FALSE;
  std::vector<std::string> schemes;
  BOOL secure = FALSE;
  BOOL authority = FALSE;
};

SeenOptions read(ICoreWebView2EnvironmentOptions* options) {
  SeenOptions seen;
  seen.language = taken_text([&](LPWSTR* p) { return options->get_Language(p); });
  // The reference is here for query, which gives an empty result for a refused interface, so each
  // block below runs only for an interface the options have.
  ComRef<ICoreWebView2EnvironmentOptions> held(options);
  if (auto two =
          held.query<ICoreWebView2EnvironmentOptions2>(IID_ICoreWebView2EnvironmentOptions2)) {
    two->get_ExclusiveUserDataFolderAccess(&seen.exclusive);
  }
  if (auto four =
          held.query<ICoreWebView2EnvironmentOptions4>(IID_ICoreWebView2EnvironmentOptions4)) {
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    if (SUCCEEDED(four->GetCustomSchemeRegistrations(&count, &list))) {
      for (UINT32 i = 0; i < count; ++i) {
        seen.schemes.push_back(taken_text([&](LPWSTR* p) { return list[i]->get_SchemeName(p); }));
        // Both flags are overwritten on each pass and end up describing the last scheme; the test
        // expects a single one, so they are its own.
        list[i]->get_TreatAsSecure(&seen.secure);
        list[i]->get_HasAuthorityComponent(&seen.authority);
        // The getter hands over one reference per registration as well as the array, so each entry
        // is released before the array is freed.
        list[i]->Release();
      }
      CoTaskMemFree(list);
    }
  }
  EXPECT_FALSE(held.query<ICoreWebView2EnvironmentOptions3>(IID_ICoreWebView2EnvironmentOptions3))
      << "an interface it does not have is refused";
  return seen;
}

TEST(WebEnvironment, TheRuntimeGetsSpanishAnExclusiveProfileAndTheProgramsScheme) {
  SeenOptions seen;
  std::wstring folder;
  // Starts at a code the factory below does not use, so the last check fails if the callback never
  // runs.
  HRESULT result = S_FALSE;
  create_environment(
      [&](PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
        seen = read(options);
        folder = user_data;
        // No runtime: answered through the completion, the call itself succeeding.
        done->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
        return S_OK;
      },
      L"C:\\perfil",
      [&](ComRef<ICoreWebView2Environment> env, HRESULT hr) {
        EXPECT_FALSE(env);
        result = hr;
      });
  EXPECT_EQ(seen.language, "es");
  EXPECT_TRUE(seen.exclusive);
  EXPECT_EQ(seen.schemes, std::vector<std::string>{"quillora"});
  EXPECT_TRUE(seen.secure);
  EXPECT_TRUE(seen.authority);
  EXPECT_EQ(folder, L"C:\\perfil");
  EXPECT_EQ(result, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST(WebEnvironment, AFailedCallIsAnsweredOnceEvenWhenItsCompletionAlsoCame) {
  int answers = 0;
  HRESULT result = S_OK;
  create_environment(
      [](PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
        done->Invoke(E_ACCESSDENIED, nullptr);
        // The same failure now arrives by both routes, and the caller must still count one answer.
        return E_ACCESSDENIED;
      },
      L"C:\\perfil",
      [&](ComRef<ICoreWebView2Environment>, HRESULT hr) {
        ++answers;
        result = hr;
      });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(result, E_ACCESSDENIED);
}

}  // namespace
}  // namespace quillora::shell::windows
