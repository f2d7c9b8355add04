// The IUnknown of the program's own COM objects: a thread-safe reference
// count, deletion by the last Release, and QueryInterface answering each
// listed interface id with the object's pointer for the interface that
// implements it (IUnknown with the first interface's).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace quillora::shell::windows {

// A COM object is deleted by its own Release, never through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  // An interface id and which of `Interfaces` (by position) answers it.
  struct Id {
    IID iid;
    std::size_t by = 0;
  };

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) *out = pointer(0);
    for (const auto& id : ids_) {
      if (!*out && IsEqualIID(riid, id.iid)) *out = pointer(id.by);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // `references`: the count it starts with (1 when its maker holds the
  // first reference, 0 when the first AddRef takes it).
  ComObject(std::vector<Id> ids, ULONG references)
      : ids_(std::move(ids)), references_(references) {}
  virtual ~ComObject() = default;

 private:
  void* pointer(std::size_t index) {
    void* found = nullptr;
    std::size_t at = 0;
    ((found = at++ == index ? static_cast<void*>(static_cast<Interfaces*>(this)) : found), ...);
    return found;
  }

  const std::vector<Id> ids_;
  std::atomic<ULONG> references_;
};

#pragma GCC diagnostic pop

}  // namespace quillora::shell::windows
