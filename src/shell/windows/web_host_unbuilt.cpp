// The web host of a build without its web-view half: it starts the web
// view's environment through the real loader only to tell the user what is
// missing, and otherwise reports that this build cannot show pages. The
// web-view half's own start_web_host replaces this file.
#include <atomic>

#include "shell/windows/web_host.h"
#include "shell/windows/webview2_loader.h"

namespace quillora::shell::windows {
namespace {

WebStartError start_error(HRESULT hr, std::string detail) {
  return {is_missing_runtime(hr) ? WebStartError::Kind::kNoRuntime : WebStartError::Kind::kOther,
          hr, std::move(detail)};
}

// A COM object is deleted by its own Release, never through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The environment's completion: an error may come here although the call
// itself answered S_OK.
class EnvironmentCompleted final
    : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  EnvironmentCompleted(std::unique_ptr<WebView2Loader> loader, WebHostReady done)
      : loader_(std::move(loader)), done_(std::move(done)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) ||
        IsEqualIID(riid, IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler)) {
      *out = static_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) override {
    auto done = std::move(done_);
    if (!done) return S_OK;
    if (FAILED(result)) {
      auto error = start_error(result, "");
      done(nullptr, &error);
      return S_OK;
    }
    if (environment) environment->AddRef(), environment->Release();
    WebStartError error{WebStartError::Kind::kOther, E_NOTIMPL,
                        "esta compilación no muestra páginas"};
    done(nullptr, &error);
    return S_OK;
  }

 private:
  ~EnvironmentCompleted() = default;  // only Release deletes
  std::unique_ptr<WebView2Loader> loader_;
  WebHostReady done_;
  std::atomic<ULONG> refs_{1};
};
#pragma GCC diagnostic pop

}  // namespace

void start_web_host(const WebHostSettings& settings, WebHostReady done) {
  std::unique_ptr<WebView2Loader> loader;
  HRESULT hr = WebView2Loader::load(settings.loader_dll, loader);
  if (FAILED(hr)) {
    auto error = start_error(hr, "WebView2Loader.dll");
    done(nullptr, &error);
    return;
  }
  auto* loader_ptr = loader.get();
  auto* handler = new EnvironmentCompleted(std::move(loader), done);
  hr = loader_ptr->create_environment(settings.user_data_folder, nullptr, handler);
  if (FAILED(hr)) {
    // The handler is never called now.
    handler->Release();
    auto error = start_error(hr, "");
    done(nullptr, &error);
    return;
  }
  handler->Release();
}

}  // namespace quillora::shell::windows
