/*
 * Implements the environment's option interfaces as reference-counted objects that start with the
 * program's defaults: language, target version and one registered custom scheme. The runtime reads
 * them through the getters, which hand out CoTaskMem copies of texts and counted references to
 * scheme registrations, so what it receives does not depend on the members staying unchanged.
 * Single sign-on and exclusive folder access are fixed: their setters report success but change
 * nothing.
 */
#include "shell/windows/environment_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/windows/com_object.h"

namespace quillora::shell::windows {
namespace {

// A copy the caller frees with CoTaskMemFree, as the interfaces ask.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The closing null is copied too: L"es" takes three wchar_t, not two.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// Building a std::wstring from a null pointer is undefined, so null is stored as an empty text.
std::wstring text_of(LPCWSTR value) { return value ? value : L""; }

// Describes one custom scheme: a name fixed at construction, plus two flags and an origin list
// that can be set. The reference count starts at 0, so the first ComRef around a new object
// becomes its owner.
class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit SchemeRegistration(std::wstring name)
      : ComObject({{IID_ICoreWebView2CustomSchemeRegistration}}, 0), name_(std::move(name)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return copy_out(name_, name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = secure_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
    secure_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    // With no origins the caller gets success, a count of 0 and a null list, and has nothing to
    // free.
    if (origins_.empty()) return S_OK;
    auto* list = static_cast<LPWSTR*>(CoTaskMemAlloc(origins_.size() * sizeof(LPWSTR)));
    if (!list) return E_OUTOFMEMORY;
    for (size_t i = 0; i < origins_.size(); ++i) {
      if (FAILED(copy_out(origins_[i], &list[i]))) {
        // A failed copy undoes the earlier ones: if origin 2 fails, strings 0 and 1 are freed and
        // then the array. The outputs still hold 0 and null, so the caller sees no partial list.
        for (size_t j = 0; j < i; ++j) CoTaskMemFree(list[j]);
        CoTaskMemFree(list);
        return E_OUTOFMEMORY;
      }
    }
    *count = static_cast<UINT32>(origins_.size());
    *origins = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
    // Null is accepted together with a count of 0, which clears the list.
    if (count && !origins) return E_POINTER;
    origins_.assign(origins, origins + count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = authority_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override {
    authority_ = value;
    return S_OK;
  }

 private:
  std::wstring name_;
  std::vector<std::wstring> origins_;
  BOOL secure_ = FALSE;
  BOOL authority_ = FALSE;
};

// Holds the options themselves. The number beside each interface id in the constructor is the
// position of that interface in the base list, and QueryInterface uses it to pick the pointer to
// return; adding or reordering bases means changing these numbers too.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions2,
                       ICoreWebView2EnvironmentOptions4> {
 public:
  EnvironmentOptions()
      : ComObject({{IID_ICoreWebView2EnvironmentOptions, 0},
                   {IID_ICoreWebView2EnvironmentOptions2, 1},
                   {IID_ICoreWebView2EnvironmentOptions4, 2}},
                  0) {
    // The program's pages come from quillora://app/...: a secure origin of
    // its own, with a host, asked of the program through
    // WebResourceRequested and never mapped to a folder.
    auto* scheme = new SchemeRegistration(kLocalScheme);
    // Both flags start as FALSE in a new registration, so each has to be switched on here.
    scheme->put_TreatAsSecure(TRUE);
    scheme->put_HasAuthorityComponent(TRUE);
    // The ComRef made here raises the count from 0 to 1 and from then on owns the registration.
    schemes_.emplace_back(scheme);
  }

  // As with every text getter here, the caller receives its own copy and must free it.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = text_of(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = text_of(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = text_of(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return S_OK;  // never: the service's own sign-in only
  }
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL) override {
    return S_OK;  // always: the profile belongs to this process alone
  }
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!list) return E_OUTOFMEMORY;
    for (size_t i = 0; i < schemes_.size(); ++i) {
      list[i] = schemes_[i].get();
      // Each pointer handed out carries a reference of its own for the caller to release; without
      // it, that release would take away the one schemes_ holds.
      list[i]->AddRef();
    }
    *count = static_cast<UINT32>(schemes_.size());
    *registrations = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override {
    if (count && !registrations) return E_POINTER;
    // Replaces the whole list, including the default scheme from the constructor. Each new entry
    // takes its own reference, so the caller keeps the ones it had.
    schemes_.clear();
    for (UINT32 i = 0; i < count; ++i) schemes_.emplace_back(registrations[i]);
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_ = kRuntimeLanguage;
  std::wstring target_version_ = kBuiltForRuntime;
  std::vector<ComRef<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace

// The returned reference is the first one, so dropping the last copy deletes the object. The other
// two interfaces are reached from it through QueryInterface.
ComRef<ICoreWebView2EnvironmentOptions> make_environment_options() {
  return ComRef<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions());
}

}  // namespace quillora::shell::windows
