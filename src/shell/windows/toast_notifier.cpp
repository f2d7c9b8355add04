/*
 * Shows and withdraws toasts through the Windows Runtime notification classes. The first call of
 * any public method runs connect, which fetches the manager, notifier and toast factory once and
 * remembers the outcome for the object's lifetime. show turns the notification into an XML
 * document, makes a toast of it and tags it; withdraw names the same tag, group and application id
 * to remove it. Failures are logged and returned as false.
 */
#include "shell/windows/toast_notifier.h"

#include <roapi.h>
#include <winstring.h>

#include <cstdio>

#include "shell/windows/toast_content.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

using Microsoft::WRL::ComPtr;
using namespace toast_abi;

// A Windows Runtime string that owns its text.
class HString {
 public:
  // WindowsCreateString copies the text, so a temporary may be passed. A failure leaves a null
  // HSTRING, which the Windows Runtime reads as an empty string.
  explicit HString(std::wstring_view text) {
    if (FAILED(WindowsCreateString(text.data(), static_cast<UINT32>(text.size()), &value_)))
      value_ = nullptr;
  }
  ~HString() {
    if (value_) WindowsDeleteString(value_);
  }
  // A copy would hold the same handle and delete it a second time.
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  HSTRING get() const { return value_; }

 private:
  HSTRING value_ = nullptr;
};

void log_failure(const char* what, HRESULT hr) {
  std::fprintf(stderr, "quillora: toast %s failed: 0x%08lX\n", what,
               static_cast<unsigned long>(hr));
}

}  // namespace

ToastNotifier::ToastNotifier(std::wstring app_user_model_id)
    : app_id_(std::move(app_user_model_id)) {}

bool ToastNotifier::available() { return connect(); }

bool ToastNotifier::connect() {
  if (tried_) return notifier_ && factory_;
  // Set before the attempt, so a failure is final too: later calls return false without asking the
  // system or logging again.
  tried_ = true;
  HString manager_class(kToastNotificationManager);
  // GetAddressOf does not release what a pointer already holds; that is fine here because this
  // part runs only once.
  HRESULT hr = RoGetActivationFactory(manager_class.get(), IID_IToastNotificationManagerStatics,
                                      reinterpret_cast<void**>(manager_.GetAddressOf()));
  if (FAILED(hr)) {
    log_failure("manager", hr);
    return false;
  }
  HString app_id(app_id_);
  hr = manager_->CreateToastNotifierWithId(app_id.get(), notifier_.GetAddressOf());
  if (FAILED(hr)) {
    log_failure("notifier", hr);
    return false;
  }
  HString toast_class(kToastNotification);
  hr = RoGetActivationFactory(toast_class.get(), IID_IToastNotificationFactory,
                              reinterpret_cast<void**>(factory_.GetAddressOf()));
  if (FAILED(hr)) {
    log_failure("factory", hr);
    notifier_.Reset();
    return false;
  }
  return true;
}

bool ToastNotifier::show(const Notification& notification) {
  if (!connect()) return false;
  // Turned off by the user or a policy: the system would take the toast and
  // show nothing, so the rules are told, and fall back to the banner.
  int setting = toast_abi::kNotificationSettingEnabled;
  // A failed query does not count as turned off; the toast is still tried.
  if (SUCCEEDED(notifier_->get_Setting(&setting)) &&
      setting != toast_abi::kNotificationSettingEnabled) {
    std::fprintf(stderr, "quillora: toasts are turned off (%d)\n", setting);
    return false;
  }
  HString document_class(kXmlDocument);
  ComPtr<IInspectable> document;
  // From here each step runs only if hr still holds success, so the first failure skips the rest,
  // is logged once at the end and makes show return false.
  HRESULT hr = RoActivateInstance(document_class.get(), document.GetAddressOf());
  ComPtr<IXmlDocumentIO> io;
  if (SUCCEEDED(hr))
    hr = document->QueryInterface(IID_IXmlDocumentIO, reinterpret_cast<void**>(io.GetAddressOf()));
  if (SUCCEEDED(hr)) {
    HString xml(wide(toast_xml(notification)));
    hr = io->LoadXml(xml.get());
  }
  ComPtr<IXmlDocument> content;
  // The same document object is asked for a second interface: IXmlDocumentIO loads the text,
  // IXmlDocument is what the toast factory accepts.
  if (SUCCEEDED(hr))
    hr = document->QueryInterface(IID_IXmlDocument,
                                  reinterpret_cast<void**>(content.GetAddressOf()));
  ComPtr<IToastNotification> toast;
  if (SUCCEEDED(hr)) hr = factory_->CreateToastNotification(content.Get(), toast.GetAddressOf());
  ComPtr<IToastNotification2> tagged;
  if (SUCCEEDED(hr))
    hr = toast->QueryInterface(IID_IToastNotification2,
                               reinterpret_cast<void**>(tagged.GetAddressOf()));
  if (SUCCEEDED(hr)) {
    // Tag and group are set before Show, because the system uses them to find the older toast to
    // replace.
    HString tag(wide(notification.tag));
    HString group(wide(kToastGroup));
    hr = tagged->put_Tag(tag.get());
    if (SUCCEEDED(hr)) hr = tagged->put_Group(group.get());
  }
  if (SUCCEEDED(hr)) hr = notifier_->Show(toast.Get());
  if (FAILED(hr)) {
    log_failure("show", hr);
    return false;
  }
  return true;
}

bool ToastNotifier::withdraw(std::string_view tag) {
  if (!connect()) return false;
  // Asked for on each withdrawal rather than in connect, so a system without this interface can
  // still show toasts.
  ComPtr<IToastNotificationManagerStatics2> manager2;
  HRESULT hr = manager_->QueryInterface(IID_IToastNotificationManagerStatics2,
                                        reinterpret_cast<void**>(manager2.GetAddressOf()));
  ComPtr<IToastNotificationHistory> history;
  if (SUCCEEDED(hr)) hr = manager2->get_History(history.GetAddressOf());
  if (SUCCEEDED(hr)) {
    HString tag_text(wide(tag));
    HString group(wide(kToastGroup));
    HString app_id(app_id_);
    // All three values have to match those used by show, or the toast is not found.
    hr = history->RemoveGroupedTagWithId(tag_text.get(), group.get(), app_id.get());
  }
  if (FAILED(hr)) {
    log_failure("withdrawal", hr);
    return false;
  }
  return true;
}

}  // namespace quillora::shell::windows
