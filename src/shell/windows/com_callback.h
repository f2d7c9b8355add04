// The web view's handler interfaces (one `Invoke` each) as objects of our
// own around a std::function.
#pragma once

#include <windows.h>

#include <functional>

#include "shell/windows/com_object.h"
#include "shell/windows/com_ref.h"

namespace quillora::shell::windows {

template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class C, class... A>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE C::*)(A...)> final
    : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(A...)>;

  Callback(const IID& iid, Function f) : ComObject<Interface>({{iid}}, 0), f_(std::move(f)) {}

  HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_ ? f_(args...) : S_OK; }

 private:
  ~Callback() override = default;
  Function f_;
};

// A handler object of `Interface` calling `f`.
template <class Interface>
ComRef<Interface> callback(const IID& iid, typename Callback<Interface>::Function f) {
  return ComRef<Interface>(new Callback<Interface>(iid, std::move(f)));
}

}  // namespace quillora::shell::windows
