// The few interfaces of the system's toast notifications that the program
// calls, which mingw-w64's headers do not declare, written from the vendor's
// reference:
//   learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotificationmanager
//     (IToastNotificationManagerStatics, IToastNotificationManagerStatics2)
//   learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotifier (IToastNotifier)
//   learn.microsoft.com/uwp/api/windows.ui.notifications.notificationsetting
//   learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotification
//     (IToastNotificationFactory, IToastNotification2: Tag and Group)
//   learn.microsoft.com/uwp/api/windows.ui.notifications.toastnotificationhistory
//   learn.microsoft.com/uwp/api/windows.data.xml.dom.xmldocument (IXmlDocumentIO)
//   learn.microsoft.com/windows/win32/api/notificationactivationcallback/
//     (INotificationActivationCallback, NOTIFICATION_USER_INPUT_DATA)
//   learn.microsoft.com/windows/win32/properties/props-system-appusermodel-id
//   learn.microsoft.com/windows/win32/properties/props-system-appusermodel-toastactivatorclsid
// Each interface lists its methods in the order of its vtable; a method the
// program never calls keeps its slot with opaque parameter types.
#pragma once

#include <windows.h>
// windows.h first: these need its types.
#include <hstring.h>
#include <inspectable.h>
#include <propkeydef.h>

// COM objects end through Release, never through a destructor of the
// interface: like the system's own interface declarations, these have none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace quillora::shell::windows::toast_abi {

inline constexpr wchar_t kToastNotificationManager[] =
    L"Windows.UI.Notifications.ToastNotificationManager";
inline constexpr wchar_t kToastNotification[] = L"Windows.UI.Notifications.ToastNotification";
inline constexpr wchar_t kXmlDocument[] = L"Windows.Data.Xml.Dom.XmlDocument";

// Windows.Data.Xml.Dom.IXmlDocument: passed through, never called.
inline constexpr IID IID_IXmlDocument = {
    0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
struct IXmlDocument : IInspectable {};

inline constexpr IID IID_IXmlDocumentIO = {
    0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
struct IXmlDocumentIO : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadXmlWithSettings(HSTRING xml, IInspectable* settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveToFileAsync(IInspectable* file, IInspectable** action) = 0;
};

inline constexpr IID IID_IToastNotification = {
    0x997e2675, 0x059e, 0x4e60, {0x8b, 0x06, 0x17, 0x60, 0x91, 0x7c, 0x8b, 0x80}};
struct IToastNotification : IInspectable {};

inline constexpr IID IID_IToastNotification2 = {
    0x9dfb9fd1, 0x143a, 0x490e, {0x90, 0xbf, 0xb9, 0xfb, 0xa7, 0x13, 0x2d, 0xe7}};
struct IToastNotification2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Tag(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Group(HSTRING value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Group(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SuppressPopup(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SuppressPopup(boolean* value) = 0;
};

inline constexpr IID IID_IToastNotificationFactory = {
    0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
struct IToastNotificationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                            IToastNotification** value) = 0;
};

// Windows.UI.Notifications.NotificationSetting: Enabled, then the ways it
// is turned off (for the application, for the user, by group policy, by
// the manifest).
inline constexpr int kNotificationSettingEnabled = 0;

inline constexpr IID IID_IToastNotifier = {
    0x75927b93, 0x03f3, 0x41ec, {0x91, 0xd3, 0x6e, 0x5b, 0xac, 0x1b, 0x38, 0xe7}};
struct IToastNotifier : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
  virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification* notification) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Setting(int* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSchedule(IInspectable* scheduled) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSchedule(IInspectable* scheduled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScheduledToastNotifications(IInspectable** value) = 0;
};

inline constexpr IID IID_IToastNotificationHistory = {
    0x5caddc63, 0x01d3, 0x4c97, {0x98, 0x6f, 0x05, 0x33, 0x48, 0x3f, 0xee, 0x14}};
struct IToastNotificationHistory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RemoveGroup(HSTRING group) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupWithId(HSTRING group, HSTRING application_id) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupedTagWithId(HSTRING tag, HSTRING group,
                                                           HSTRING application_id) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupedTag(HSTRING tag, HSTRING group) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(HSTRING tag) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearWithId(HSTRING application_id) = 0;
};

inline constexpr IID IID_IToastNotificationManagerStatics = {
    0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
struct IToastNotificationManagerStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING application_id,
                                                              IToastNotifier** notifier) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTemplateContent(int type, IXmlDocument** content) = 0;
};

inline constexpr IID IID_IToastNotificationManagerStatics2 = {
    0x7ab93c52, 0x0e48, 0x4750, {0xba, 0x9d, 0x1a, 0x41, 0x13, 0x98, 0x18, 0x47}};
struct IToastNotificationManagerStatics2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_History(IToastNotificationHistory** history) = 0;
};

// The desktop program's side of a click: the system creates the class
// registered as the shortcut's toast activator and calls Activate.
struct NOTIFICATION_USER_INPUT_DATA {
  LPCWSTR Key;
  LPCWSTR Value;
};
inline constexpr IID IID_INotificationActivationCallback = {
    0x53e31837, 0x6600, 0x4a81, {0x93, 0x95, 0x75, 0xcf, 0xfe, 0x74, 0x6f, 0x94}};
struct INotificationActivationCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Activate(LPCWSTR app_user_model_id, LPCWSTR invoked_args,
                                             const NOTIFICATION_USER_INPUT_DATA* data,
                                             ULONG count) = 0;
};

// System.AppUserModel.ID: the shortcut's application identity.
inline constexpr PROPERTYKEY PKEY_AppUserModel_ID = {
    {0x9f4c2855, 0x9f79, 0x4b39, {0xa8, 0xd0, 0xe1, 0xd4, 0x2d, 0xe1, 0xd5, 0xf3}}, 5};
// System.AppUserModel.ToastActivatorCLSID: the shortcut's property naming
// the class the system creates for a click.
inline constexpr PROPERTYKEY PKEY_AppUserModel_ToastActivatorCLSID = {
    {0x9f4c2855, 0x9f79, 0x4b39, {0xa8, 0xd0, 0xe1, 0xd4, 0x2d, 0xe1, 0xd5, 0xf3}}, 26};

}  // namespace quillora::shell::windows::toast_abi

#pragma GCC diagnostic pop
