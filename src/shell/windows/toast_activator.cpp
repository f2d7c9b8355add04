/*
 * Turns a click on a toast into a call of the program's handler, through a COM class registered
 * with the system. COM asks the Factory for a Callback, whose Activate decodes the arguments and
 * posts a task; that task later runs the handler. The activator, the factory, the callbacks and
 * the queued tasks share one State, so destroying the activator can silence objects that COM still
 * holds.
 */
#include "shell/windows/toast_activator.h"

#include <cstdio>
#include <mutex>

#include "shell/windows/com_object.h"
#include "shell/windows/toast_abi.h"
#include "shell/windows/toast_content.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {

struct ToastActivator::State {
  std::mutex mutex;
  Post post;        // under mutex; empty once revoked
  Handler handler;  // under mutex
};

namespace {

using toast_abi::IID_INotificationActivationCallback;
using toast_abi::INotificationActivationCallback;
using toast_abi::NOTIFICATION_USER_INPUT_DATA;

// The COM objects end through Release alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// One object answering Activate; the system makes one per click.
class Callback final : public ComObject<INotificationActivationCallback> {
 public:
  explicit Callback(std::shared_ptr<ToastActivator::State> state)
      : ComObject({{IID_INotificationActivationCallback}}, 1), state_(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE Activate(LPCWSTR, LPCWSTR invoked_args,
                                     const NOTIFICATION_USER_INPUT_DATA*, ULONG) override {
    // The arguments are the toast's own text, or anyone's who can reach
    // the class: nothing but what our toasts carry gets through.
    const auto activation = decode_activation(invoked_args ? utf8(invoked_args) : std::string());
    if (!activation) {
      std::fprintf(stderr, "quillora: a toast activation with unknown arguments was ignored\n");
      return S_OK;
    }
    // The lock is held while post runs, and the task takes the same non-recursive mutex. So post
    // has to queue the task; running it inline would deadlock.
    std::lock_guard lock(state_->mutex);
    if (!state_->post) return S_OK;
    // The task keeps the shared State alive rather than this object, which COM may release before
    // the task runs.
    auto state = state_;
    state_->post([state, activation = *activation] {
      ToastActivator::Handler handler;
      {
        // Copied out so that the handler runs unlocked and may itself destroy the activator, whose
        // destructor takes this mutex. If that destructor ran after the task was posted, the copy
        // is empty and the task does nothing.
        std::lock_guard inner(state->mutex);
        handler = state->handler;
      }
      if (handler) handler(activation.action, activation.target);
    });
    return S_OK;
  }

 private:
  std::shared_ptr<ToastActivator::State> state_;
};

class Factory final : public ComObject<IClassFactory> {
 public:
  explicit Factory(std::shared_ptr<ToastActivator::State> state)
      : ComObject({{IID_IClassFactory}}, 1), state_(std::move(state)) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* callback = new Callback(state_);
    const HRESULT hr = callback->QueryInterface(iid, out);
    // Drops the creator's reference. After a successful QueryInterface the caller's own reference
    // keeps the object; after a failed one this frees it.
    callback->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      CoAddRefServerProcess();
    } else {
      CoReleaseServerProcess();
    }
    return S_OK;
  }

 private:
  std::shared_ptr<ToastActivator::State> state_;
};

#pragma GCC diagnostic pop

}  // namespace

std::unique_ptr<ToastActivator> ToastActivator::register_class(const GUID& clsid, Post post,
                                                               Handler handler) {
  auto state = std::make_shared<State>();
  state->post = std::move(post);
  state->handler = std::move(handler);
  auto* factory = new Factory(state);
  DWORD cookie = 0;
  const HRESULT hr =
      CoRegisterClassObject(clsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  factory->Release();  // COM holds its own reference while registered
  if (FAILED(hr)) {
    std::fprintf(stderr, "quillora: the toast activator could not be registered: 0x%08lX\n",
                 static_cast<unsigned long>(hr));
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ToastActivator>(new ToastActivator(std::move(state), cookie));
}

ToastActivator::ToastActivator(std::shared_ptr<State> state, DWORD cookie)
    : state_(std::move(state)), cookie_(cookie) {}

ToastActivator::~ToastActivator() {
  // Revoked first, so that COM stops handing out the factory; emptying the State then covers
  // callbacks already made and tasks still queued.
  CoRevokeClassObject(cookie_);
  std::lock_guard lock(state_->mutex);
  state_->post = nullptr;
  state_->handler = nullptr;
}

}  // namespace quillora::shell::windows
