// An owning reference to a COM object, with interface ids passed explicitly
// (mingw's headers give the web view's interfaces no __uuidof).
#pragma once

#include <windows.h>

#include <utility>

namespace quillora::shell::windows {

template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes a reference of its own.
  explicit ComRef(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComRef(const ComRef& o) : ComRef(o.p_) {}
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComRef() { reset(); }

  // Takes over a reference already counted (an out parameter's).
  static ComRef adopt(T* p) {
    ComRef r;
    r.p_ = p;
    return r;
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an out parameter; drops what was held.
  T** put() {
    reset();
    return &p_;
  }
  // Another interface of the same object; empty when it has none (an older
  // runtime answers E_NOINTERFACE for a newer interface).
  template <class U>
  ComRef<U> query(const IID& iid) const {
    U* out = nullptr;
    if (!p_ || FAILED(p_->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return {};
    return ComRef<U>::adopt(out);
  }

 private:
  T* p_ = nullptr;
};

}  // namespace quillora::shell::windows
