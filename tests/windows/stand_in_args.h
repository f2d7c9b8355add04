// The stand-in runtime's event arguments: what the runtime would raise, set
// by a test, and what the back end answered, read by it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stand_in.h"

namespace quillora::shell::windows::testing {

// Fakes the event arguments that the WebView2 runtime hands to handlers, so that a test can raise
// events without a browser. A test builds one with the values the page or runtime would supply,
// passes it to a subscribed handler, then reads the fields that the put_ methods changed to see
// the answer. The interface ids given to the StandIn base set which interfaces an object admits
// to, and two types use that to pose as an older or a newer runtime. New window arguments also
// share one log with their deferral, so the order of the answers can be checked as well as their
// content.
struct NavigationStarting final : StandIn<ICoreWebView2NavigationStartingEventArgs> {
  NavigationStarting(std::string u, UINT64 i, bool gesture = false)
      : StandIn({IID_ICoreWebView2NavigationStartingEventArgs}),
        uri(std::move(u)),
        id(i),
        user_initiated(gesture) {}
  std::string uri;
  UINT64 id;
  bool user_initiated;
  // Not a constructor argument: a test that wants a redirect sets it before raising the event.
  bool redirected = false;
  // The back end's answer. It stays FALSE until put_Cancel, so FALSE afterwards means the
  // navigation was let through.
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override { return give(uri, v); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = user_initiated;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* v) override {
    *v = redirected;
    return S_OK;
  }
  // The out pointer is left unwritten, so a caller has to go by the HRESULT and not by the
  // pointer.
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* v) override {
    *v = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override {
    cancel = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id;
    return S_OK;
  }
};

struct ContentLoading final : StandIn<ICoreWebView2ContentLoadingEventArgs> {
  // The id ties this event to the NavigationStarting and NavigationCompleted with the same number;
  // a test must pass the same one to all three to play a single navigation.
  ContentLoading(UINT64 i, bool error)
      : StandIn({IID_ICoreWebView2ContentLoadingEventArgs}), id(i), error_page(error) {}
  UINT64 id;
  bool error_page;
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* v) override {
    *v = error_page;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id;
    return S_OK;
  }
};

// With `http` set, the newer arguments with a status code; without, an
// older runtime's.
struct NavigationCompleted final : StandIn<ICoreWebView2NavigationCompletedEventArgs2> {
  // The class implements the newer interface in either case, and `newer` decides whether its id is
  // listed. With code 404 and `newer` false, `http` still holds 404, but the id that leads to
  // get_HttpStatusCode is not among those given to the base. The list type is spelled out in both
  // arms because a bare braced list cannot be an operand of the conditional operator.
  NavigationCompleted(UINT64 i, bool ok, COREWEBVIEW2_WEB_ERROR_STATUS s, int code, bool newer)
      : StandIn(newer ? std::initializer_list<IID>{IID_ICoreWebView2NavigationCompletedEventArgs,
                                                   IID_ICoreWebView2NavigationCompletedEventArgs2}
                      : std::initializer_list<IID>{IID_ICoreWebView2NavigationCompletedEventArgs}),
        id(i),
        success(ok),
        status(s),
        http(code) {}
  UINT64 id;
  bool success;
  // Independent of `success`: nothing here keeps the two consistent, so the test has to pass a
  // pair that makes sense.
  COREWEBVIEW2_WEB_ERROR_STATUS status;
  int http;
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* v) override {
    *v = success;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* v) override {
    *v = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    *v = id;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* v) override {
    *v = http;
    return S_OK;
  }
};

// A key press as the controller reports it. The back end reads the kind and key, and its claim on
// the key lands in `handled`.
struct AcceleratorKey final : StandIn<ICoreWebView2AcceleratorKeyPressedEventArgs> {
  AcceleratorKey(COREWEBVIEW2_KEY_EVENT_KIND k, UINT key)
      : StandIn({IID_ICoreWebView2AcceleratorKeyPressedEventArgs}), kind(k), virtual_key(key) {}
  COREWEBVIEW2_KEY_EVENT_KIND kind;
  UINT virtual_key;
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* v) override {
    // The comma operator runs after the assignment, so the value is stored first and S_OK is what
    // is returned.
    return *v = kind, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* v) override { return *v = virtual_key, S_OK; }
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* v) override { return *v = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* v) override {
    // Value-initialises the struct, so repeat count, scan code and the key flags all read as zero.
    return *v = {}, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* v) override { return *v = handled, S_OK; }
  // Kept so that a test can tell a key the back end took from one it left to the page.
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override { return handled = v, S_OK; }
};

struct WebMessage final : StandIn<ICoreWebView2WebMessageReceivedEventArgs> {
  // `from` is the address of the posting document, which a test varies to see how the back end
  // treats different senders.
  WebMessage(std::string from, std::string text)
      : StandIn({IID_ICoreWebView2WebMessageReceivedEventArgs}),
        source(std::move(from)),
        message(std::move(text)) {}
  std::string source;
  std::string message;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* v) override { return give(source, v); }
  // The JSON form is refused, so a back end tested with this has to read the message as a string.
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
  // Succeeds for whatever text was given; a page posting something other than a string is not
  // represented.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* v) override {
    return give(message, v);
  }
};

// Records, in order, what is done to it and to its deferral.
struct Deferral final : StandIn<ICoreWebView2Deferral> {
  // Keeps a reference to the caller's log, not a copy, so the arguments that own the log must
  // outlive the deferral.
  explicit Deferral(std::vector<std::string>& log)
      : StandIn({IID_ICoreWebView2Deferral}), log_(log) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    // Lands in the same list as the answers. A log of "deferral", "new window", "handled",
    // "complete" shows that the view was supplied before the deferral was completed.
    log_.push_back("complete");
    return S_OK;
  }
  std::vector<std::string>& log_;
};

// The features window.open was given: a size, or none.
struct WindowFeatures final : StandIn<ICoreWebView2WindowFeatures> {
  WindowFeatures(UINT32 w, UINT32 h)
      : StandIn({IID_ICoreWebView2WindowFeatures}), width(w), height(h) {}
  UINT32 width, height;  // 0: no size asked
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* v) override { return *v = FALSE, S_OK; }
  // Both sides must be non-zero: 800 by 600 gives TRUE, 800 by 0 gives FALSE even though get_Width
  // still returns 800. The && binds tighter than the assignment, so the whole test is what gets
  // stored.
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* v) override {
    return *v = width > 0 && height > 0, S_OK;
  }
  // Left and top are placeholders, since get_HasPosition reports that no position was asked.
  HRESULT STDMETHODCALLTYPE get_Left(UINT32* v) override { return *v = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* v) override { return *v = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* v) override { return *v = height, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* v) override { return *v = width, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* v) override { return *v = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* v) override { return *v = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* v) override { return *v = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* v) override {
    return *v = TRUE, S_OK;
  }
};

// Arguments of a window.open or similar request. Of the arguments here that have a GetDeferral,
// these are the ones that grant it, so the back end may answer after its handler has returned.
struct NewWindowRequested final : StandIn<ICoreWebView2NewWindowRequestedEventArgs> {
  NewWindowRequested(std::string u, bool gesture)
      : StandIn({IID_ICoreWebView2NewWindowRequestedEventArgs}),
        uri(std::move(u)),
        user_initiated(gesture) {}
  std::string uri;
  bool user_initiated;
  // Shared by reference with the deferrals handed out below, which append their completion to it.
  std::vector<std::string> log;
  ICoreWebView2* new_window = nullptr;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override { return give(uri, v); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* v) override {
    log.push_back("new window");
    new_window = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** v) override {
    *v = new_window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override {
    // The answer goes into the log and nowhere else; get_Handled keeps returning FALSE, so a test
    // must look in the log.
    log.push_back(v ? "handled" : "not handled");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* v) override {
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = user_initiated;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** v) override {
    // Logged on request, before the object exists, so taking the deferral comes ahead of anything
    // done with it. The new object's reference passes to the caller, who releases it.
    log.push_back("deferral");
    *v = new Deferral(log);
    return S_OK;
  }
  // Set by a test before the event is raised, because get_WindowFeatures copies the two values at
  // the time of its call.
  UINT32 asked_width = 0, asked_height = 0;  // window.open's size; 0: none
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** v) override {
    *v = new WindowFeatures(asked_width, asked_height);
    return S_OK;
  }
};

// `newer`: the arguments of a runtime that keeps answers in the profile.
struct PermissionRequested final : StandIn<ICoreWebView2PermissionRequestedEventArgs3> {
  // With `newer` false the ids of the second and third interface are left out, and with the third
  // goes the way to put_SavesInProfile, though the class implements it in both cases.
  PermissionRequested(COREWEBVIEW2_PERMISSION_KIND k, bool newer)
      : StandIn(newer ? std::initializer_list<IID>{IID_ICoreWebView2PermissionRequestedEventArgs,
                                                   IID_ICoreWebView2PermissionRequestedEventArgs2,
                                                   IID_ICoreWebView2PermissionRequestedEventArgs3}
                      : std::initializer_list<IID>{IID_ICoreWebView2PermissionRequestedEventArgs}),
        kind(k) {}
  COREWEBVIEW2_PERMISSION_KIND kind;
  // Starts at DEFAULT so that a back end which gave no answer can be told from one that allowed or
  // denied.
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  // Starting from TRUE makes a change to FALSE visible as the back end's own doing. For the older
  // arguments it is expected to stay TRUE.
  BOOL saves_in_profile = TRUE;  // the runtime's default
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override { return give("https://svc.example/", v); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* v) override {
    *v = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* v) override {
    *v = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE v) override {
    state = v;
    return S_OK;
  }
  // No deferral is granted, so the permission has to be decided inside the handler.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* v) override {
    *v = FALSE;
    return S_OK;
  }
  // Accepted but not recorded; the decision to check is `state`.
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* v) override {
    *v = saves_in_profile;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL v) override {
    saves_in_profile = v;
    return S_OK;
  }
};

// Carries nothing but the kind of failure, which is what a back end has to go by when choosing how
// to recover.
struct ProcessFailed final : StandIn<ICoreWebView2ProcessFailedEventArgs> {
  explicit ProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND k)
      : StandIn({IID_ICoreWebView2ProcessFailedEventArgs}), kind(k) {}
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* v) override {
    *v = kind;
    return S_OK;
  }
};

// A page's attempt to open an address in another program. The origin and the user gesture are
// fixed, so the address is the one input a test varies.
struct LaunchingExternalScheme final : StandIn<ICoreWebView2LaunchingExternalUriSchemeEventArgs> {
  explicit LaunchingExternalScheme(std::string u)
      : StandIn({IID_ICoreWebView2LaunchingExternalUriSchemeEventArgs}), uri(std::move(u)) {}
  std::string uri;
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override { return give(uri, v); }
  HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* v) override {
    return give("https://svc.example", v);
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    *v = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* v) override {
    *v = cancel;
    return S_OK;
  }
  // TRUE here means the back end stopped the launch; the initial FALSE means it did not object.
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override {
    cancel = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
};

// A certificate whose PEM text is the test's choice. The names, serial number and dates are
// constants, so a back end can tell two of these apart by the PEM alone.
struct Certificate final : StandIn<ICoreWebView2Certificate> {
  explicit Certificate(std::string p)
      : StandIn({IID_ICoreWebView2Certificate}), pem(std::move(p)) {}
  std::string pem;
  HRESULT STDMETHODCALLTYPE get_Subject(LPWSTR* v) override { return give("CN=localhost", v); }
  HRESULT STDMETHODCALLTYPE get_Issuer(LPWSTR* v) override { return give("CN=localhost", v); }
  HRESULT STDMETHODCALLTYPE get_ValidFrom(double* v) override {
    *v = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ValidTo(double* v) override {
    *v = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DerEncodedSerialNumber(LPWSTR* v) override { return give("01", v); }
  HRESULT STDMETHODCALLTYPE get_DisplayName(LPWSTR* v) override { return give("localhost", v); }
  HRESULT STDMETHODCALLTYPE ToPemEncoding(LPWSTR* v) override { return give(pem, v); }
  HRESULT STDMETHODCALLTYPE
  get_PemEncodedIssuerCertificateChain(ICoreWebView2StringCollection**) override {
    return E_NOTIMPL;
  }
};

// A failed server certificate check for an address, with the certificate built from the given PEM.
// The status is fixed and the back end's verdict ends up in `action`.
struct CertificateError final : StandIn<ICoreWebView2ServerCertificateErrorDetectedEventArgs> {
  CertificateError(std::string u, std::string pem)
      : StandIn({IID_ICoreWebView2ServerCertificateErrorDetectedEventArgs}),
        uri(std::move(u)),
        certificate(new Certificate(std::move(pem))) {}
  // Gives up the reference held since construction. A back end that still holds the certificate
  // from get_ServerCertificate keeps it alive past these arguments.
  ~CertificateError() override { certificate->Release(); }
  std::string uri;
  Certificate* certificate;
  // DEFAULT until answered, so a test can tell silence from an explicit allow or cancel.
  COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION action =
      COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_DEFAULT;
  HRESULT STDMETHODCALLTYPE get_ErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* v) override {
    *v = COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* v) override { return give(uri, v); }
  HRESULT STDMETHODCALLTYPE get_ServerCertificate(ICoreWebView2Certificate** v) override {
    // The caller gets a reference of its own to release; without this its Release would use up the
    // one that the destructor gives back.
    certificate->AddRef();
    *v = certificate;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION* v) override {
    *v = action;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION v) override {
    action = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
};

}  // namespace quillora::shell::windows::testing
