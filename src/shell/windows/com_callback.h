// The web view's handler interfaces (one `Invoke` each) as objects of our
// own around a std::function.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "shell/windows/com_ref.h"

namespace quillora::shell::windows {

template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class C, class... A>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE C::*)(A...)> final : public Interface {
 public:
  using Function = std::function<HRESULT(A...)>;

  Callback(const IID& iid, Function f) : iid_(iid), f_(std::move(f)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, iid_) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_ ? f_(args...) : S_OK; }

 private:
  ~Callback() = default;
  const IID iid_;
  Function f_;
  std::atomic<ULONG> refs_{0};
};

// A handler object of `Interface` calling `f`.
template <class Interface>
ComRef<Interface> callback(const IID& iid, typename Callback<Interface>::Function f) {
  return ComRef<Interface>(new Callback<Interface>(iid, std::move(f)));
}

}  // namespace quillora::shell::windows
