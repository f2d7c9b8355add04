// Pieces of a stand-in web runtime: objects with the SDK's own interfaces
// (so their vtables are the header's), holding what a test sets and
// recording what the back end does to them. Each answers E_NOINTERFACE for
// every interface it is not given, as an older runtime does.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/windows/sdk.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows::testing {

// The IUnknown of a stand-in object answering for `Top` and the interfaces
// it derives from (given as their ids).
template <class Top>
class StandIn : public Top {
 public:
  explicit StandIn(std::initializer_list<IID> ids) : ids_(ids) {}
  virtual ~StandIn() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const auto& id : ids_) known = known || IsEqualIID(riid, id);
    if (!known) return E_NOINTERFACE;
    *out = static_cast<Top*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::vector<IID> ids_;
  std::atomic<ULONG> refs_{1};  // the test's own reference
};

inline HRESULT give(const std::string& text, LPWSTR* out) {
  const std::wstring w = wide(text);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
  wcscpy(*out, w.c_str());
  return S_OK;
}

}  // namespace quillora::shell::windows::testing
