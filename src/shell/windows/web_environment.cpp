/*
 * Starts the asynchronous making of a web environment and brings its two possible outcomes, a
 * factory call that fails at once and a later completion, into one shared answer that passes only
 * the first on.
 */
#include "shell/windows/web_environment.h"

#include <memory>

#include "shell/windows/com_callback.h"
#include "shell/windows/environment_options.h"

namespace quillora::shell::windows {

void create_environment(const EnvironmentFactory& factory,
                        const std::filesystem::path& user_data_folder,
                        std::function<void(ComRef<ICoreWebView2Environment>, HRESULT)> done) {
  // Whichever way the answer comes, it comes once.
  auto once = std::make_shared<decltype(done)>(std::move(done));
  auto answer = [once](ComRef<ICoreWebView2Environment> environment, HRESULT hr) {
    if (!*once) return;
    // Emptied before the call, so an answer arriving from inside it finds nothing to run.
    auto call = std::move(*once);
    *once = nullptr;
    call(std::move(environment), hr);
  };
  auto handler = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [answer](HRESULT hr, ICoreWebView2Environment* environment) {
        // Success without an environment becomes a failure, so the receiver never gets a success
        // code with nothing.
        if (SUCCEEDED(hr) && !environment) hr = E_UNEXPECTED;
        answer(ComRef<ICoreWebView2Environment>(SUCCEEDED(hr) ? environment : nullptr), hr);
        return S_OK;
      });
  const auto options = make_environment_options();
  const HRESULT hr = factory
                         ? factory(nullptr, user_data_folder.c_str(), options.get(), handler.get())
                         : E_POINTER;
  if (FAILED(hr)) answer({}, hr);
}

}  // namespace quillora::shell::windows
