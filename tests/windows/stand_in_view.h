// A stand-in runtime's environment, controller and view, at the oldest
// level of the SDK (ICoreWebView2 alone: every newer interface answers
// E_NOINTERFACE). The view keeps the handlers the back end subscribes, so a
// test can raise an event, and records what the back end asks of it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "newer_runtime.h"
#include "stand_in.h"

namespace quillora::shell::windows::testing {

// Plays the part of a WebView2 runtime inside the test process. The environment builds a view and
// a controller for a request and passes the controller to the completion handler before the call
// returns, so no message loop is needed. The back end then subscribes through the view and
// controller, which keep the handlers; a test looks one up, invokes it with arguments of its own,
// and reads the recorded calls. What a runtime supports is chosen on the environment (set_newer(),
// newer_controllers, controller_result) and must be set before the controller is requested,
// because views and controllers take it on when they are made.
#define QUILLORA_STAND_IN_EVENT(Name, Handler)                                           \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* h, EventRegistrationToken* t) override { \
    return subscribed(#Name, h, t);                                                      \
  }                                                                                      \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken t) override { return removed(t); }

// The view's settings at the oldest level; records the zoom control's.
struct Settings final : StandIn<ICoreWebView2Settings> {
  Settings() : StandIn({IID_ICoreWebView2Settings}) {}
  // Starts as TRUE so that a back end turning the zoom control off leaves a visible trace.
  BOOL zoom_control = TRUE;
// Defines a getter and setter pair for a setting no test looks at: it reads TRUE and accepts a new
// value without keeping it. Reading a flag back after setting it to FALSE therefore still gives
// TRUE.
#define QUILLORA_STAND_IN_FLAG(Name)                                                 \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* v) override { return *v = TRUE, S_OK; } \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL) override { return S_OK; }
  QUILLORA_STAND_IN_FLAG(IsScriptEnabled)
  QUILLORA_STAND_IN_FLAG(IsWebMessageEnabled)
  QUILLORA_STAND_IN_FLAG(AreDefaultScriptDialogsEnabled)
  QUILLORA_STAND_IN_FLAG(IsStatusBarEnabled)
  QUILLORA_STAND_IN_FLAG(AreDevToolsEnabled)
  QUILLORA_STAND_IN_FLAG(AreDefaultContextMenusEnabled)
  QUILLORA_STAND_IN_FLAG(AreHostObjectsAllowed)
  QUILLORA_STAND_IN_FLAG(IsBuiltInErrorPageEnabled)
#undef QUILLORA_STAND_IN_FLAG
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* v) override {
    return *v = zoom_control, S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
    return zoom_control = v, S_OK;
  }
};

// A newer runtime's find interface: records what the back end asks of it.
struct Find final : StandIn<ICoreWebView2Find> {
  Find() : StandIn({IID_ICoreWebView2Find}) {}
  // One entry for each start, step or stop, in call order, so a test can compare the whole
  // sequence.
  std::vector<std::string> calls;
  // Fixed at -1 here, with a match count of 0 below, whatever was searched for; results of a
  // search are not modelled.
  HRESULT STDMETHODCALLTYPE get_ActiveMatchIndex(INT32* v) override { return *v = -1, S_OK; }
  HRESULT STDMETHODCALLTYPE get_MatchCount(INT32* v) override { return *v = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE add_ActiveMatchIndexChanged(
      ICoreWebView2FindActiveMatchIndexChangedEventHandler*, EventRegistrationToken*) override {
    // Subscribing to find results is refused, and a back end that tries must cope with the
    // failure.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ActiveMatchIndexChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_MatchCountChanged(ICoreWebView2FindMatchCountChangedEventHandler*,
                                                  EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MatchCountChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Start(ICoreWebView2FindOptions* options,
                                  ICoreWebView2FindStartCompletedHandler* done) override {
    // TRUE is the value used when no options are passed, so a null `options` is logged as "start
    // without its bar". With options whose suppress flag is FALSE the entry is "start".
    BOOL suppressed = TRUE;
    if (options) options->get_SuppressDefaultFindDialog(&suppressed);
    calls.push_back(suppressed ? "start without its bar" : "start");
    // Completion is reported before Start returns, so the handler runs nested inside the back
    // end's own call.
    if (done) done->Invoke(S_OK);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindNext() override { return calls.push_back("next"), S_OK; }
  HRESULT STDMETHODCALLTYPE FindPrevious() override { return calls.push_back("previous"), S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override { return calls.push_back("stop"), S_OK; }
};

// Search options that remember two choices, the runtime's own find bar and the highlighting of
// matches. The others are accepted and dropped: the search term, for one, reads back empty.
struct FindOptions final : StandIn<ICoreWebView2FindOptions> {
  FindOptions() : StandIn({IID_ICoreWebView2FindOptions}) {}
  // Each starts at the opposite of what a back end would set to show the runtime's bar and
  // highlight all matches, so either change can be seen in a test.
  BOOL suppress_bar = TRUE, highlight = FALSE;
  HRESULT STDMETHODCALLTYPE get_FindTerm(LPWSTR* v) override { return give("", v); }
  HRESULT STDMETHODCALLTYPE put_FindTerm(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsCaseSensitive(BOOL* v) override { return *v = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE put_IsCaseSensitive(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_ShouldHighlightAllMatches(BOOL* v) override {
    return *v = highlight, S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ShouldHighlightAllMatches(BOOL v) override {
    return highlight = v, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ShouldMatchWord(BOOL* v) override { return *v = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE put_ShouldMatchWord(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_SuppressDefaultFindDialog(BOOL* v) override {
    return *v = suppress_bar, S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_SuppressDefaultFindDialog(BOOL v) override {
    return suppress_bar = v, S_OK;
  }
};

// Hands out `newer` for the newer interfaces `ids`, as a newer runtime's
// object answers for them; every other id as `Base` does.
inline HRESULT newer_or(IUnknown* newer, std::initializer_list<IID> ids, REFIID riid, void** out,
                        bool& answered) {
  // Tells the caller whether the id was one of `ids`. The HRESULT alone cannot, since
  // E_NOINTERFACE could also come from `newer` itself.
  answered = false;
  if (!newer) return E_NOINTERFACE;
  for (const auto& id : ids) {
    if (IsEqualIID(riid, id)) {
      answered = true;
      // The result is passed on as it is, including a failure; the caller does not try its own
      // interfaces after that.
      return newer->QueryInterface(riid, out);
    }
  }
  // `out` has not been written on this path, so the caller must go on to its base QueryInterface,
  // which settles the request.
  return E_NOINTERFACE;
}

struct View final : StandIn<ICoreWebView2> {
  View() : StandIn({IID_ICoreWebView2}) {}
  // A newer runtime's ICoreWebView2_16 and _28 (newer_runtime.h); none: an older one.
  IUnknown* newer = nullptr;
  // With `newer` set, a request for ICoreWebView2_16 goes to that object, while one for
  // ICoreWebView2_3 matches neither listed id and goes to the base. With `newer` null everything
  // goes to the base.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    bool answered = false;
    const HRESULT hr =
        newer_or(newer, {IID_ICoreWebView2_16, IID_ICoreWebView2_28}, riid, out, answered);
    // The explicit StandIn:: calls the base version directly; an unqualified call would come back
    // to this override and never end.
    return answered ? hr : StandIn::QueryInterface(riid, out);
  }
  // Handlers still subscribed are released here, matching the AddRef in subscribed(), so a back
  // end that never unsubscribes does not leak them.
  ~View() override {
    for (auto& [token, entry] : handlers) entry.second->Release();
    settings->Release();
    if (newer) newer->Release();
  }

  // Owned by the view from construction; get_Settings hands out further references to this same
  // object, so a test sees what the back end changed.
  Settings* settings = new Settings();

  // What get_Source reports. Navigate does not touch it, so a test sets it to play a view that has
  // arrived somewhere.
  std::string source;
  // What the back end asked for, converted to UTF-8 and kept in call order in one list per kind of
  // request.
  std::vector<std::string> navigations, added_scripts, executed, posted, filters;
  int reloads = 0;
  // Successful unsubscriptions, counted over all events, to compare with the number of
  // subscriptions.
  int removals = 0;
  std::map<std::int64_t, std::pair<std::string, IUnknown*>> handlers;  // by token

  // The handler subscribed to `name`, as `Handler`; null when none is.
  template <class Handler>
  Handler* handler(const std::string& name) const {
    // Walks the map by ascending token, so with two subscribers to one event, tokens 3 and 7, the
    // result is the one with token 3. The pointer is borrowed: no reference is added, and it holds
    // good while the subscription lasts.
    for (const auto& [token, entry] : handlers) {
      // The map has forgotten the interface type, so the cast relies on the caller naming the
      // Handler that belongs to this event.
      if (entry.first == name) return static_cast<Handler*>(entry.second);
    }
    return nullptr;
  }

  // Shared by the add_ methods of all events. The view takes a reference, files the handler under
  // its event's name and returns a token that identifies it without the name.
  HRESULT subscribed(const char* name, IUnknown* h, EventRegistrationToken* t) {
    h->AddRef();
    // The counter only goes up, so a token that has been removed is not given out again and a
    // stale one cannot hit a later subscription.
    t->value = next_++;
    handlers[t->value] = {name, h};
    return S_OK;
  }
  // Shared by the remove_ methods. An unknown token, such as one removed before, gives
  // E_INVALIDARG and leaves `removals` as it was.
  HRESULT removed(EventRegistrationToken t) {
    auto it = handlers.find(t.value);
    if (it == handlers.end()) return E_INVALIDARG;
    // Must come before the erase, which destroys the entry holding the pointer.
    it->second.second->Release();
    handlers.erase(it);
    ++removals;
    return S_OK;
  }

  // The first macro argument is also the text a test passes to handler(). NavigationStarting and
  // FrameNavigationStarting share a handler type, so it is the name that keeps them apart.
  QUILLORA_STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QUILLORA_STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  QUILLORA_STAND_IN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
  QUILLORA_STAND_IN_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  QUILLORA_STAND_IN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QUILLORA_STAND_IN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QUILLORA_STAND_IN_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QUILLORA_STAND_IN_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  QUILLORA_STAND_IN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  QUILLORA_STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  QUILLORA_STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  QUILLORA_STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  QUILLORA_STAND_IN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  QUILLORA_STAND_IN_EVENT(ContainsFullScreenElementChanged,
                          ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  QUILLORA_STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  QUILLORA_STAND_IN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** v) override {
    // The caller owns the reference it gets; the view's own is given back in its destructor.
    settings->AddRef();
    *v = settings;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* v) override { return give(source, v); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    // Recorded and nothing more: no navigation event follows by itself, so a test invokes the
    // starting, loading and completed handlers as it needs.
    navigations.push_back(utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
    // The completion handler is not called, so a back end that waits for the script's id would
    // wait forever here.
    added_scripts.push_back(utf8(script));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override {
    // No script runs and no result is delivered; the text is kept for the test to inspect.
    executed.push_back(utf8(script));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    ++reloads;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override {
    posted.push_back(utf8(message));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* v) override { return give("", v); }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    // The address pattern is kept and the resource context is ignored, so a test can check which
    // addresses are intercepted but not for which kinds of resource.
    filters.push_back(utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
      const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    return E_NOTIMPL;
  }

 private:
  // Starts at 1, so a zero-initialised token matches no subscription.
  std::int64_t next_ = 1;
};

#undef QUILLORA_STAND_IN_EVENT

// At the oldest level; `newer`: also ICoreWebView2Controller2 (a background colour).
struct Controller final : StandIn<ICoreWebView2Controller2> {
  // The class has the background colour methods either way; `newer` decides whether the id of
  // ICoreWebView2Controller2 is listed. A back end given the older form should find no such
  // interface and do without the colour.
  explicit Controller(View* v, bool newer = false)
      : StandIn(newer ? std::initializer_list<IID>{IID_ICoreWebView2Controller,
                                                   IID_ICoreWebView2Controller2}
                      : std::initializer_list<IID>{IID_ICoreWebView2Controller}),
        view(v) {
    // The controller holds its own reference to the view, which lets the environment drop the one
    // it got on creating it.
    view->AddRef();
  }
  // Drops the handlers still subscribed and then the view, whose destructor in turn releases its
  // handlers if this was the last reference.
  ~Controller() override {
    if (accelerator) accelerator->Release();
    if (zoom_changed) zoom_changed->Release();
    view->Release();
  }
  View* view;
  RECT bounds{};
  BOOL visible = FALSE;
  HWND parent = nullptr;
  // A count rather than a flag, so a test can catch a controller closed twice as well as one never
  // closed.
  int closed = 0;
  ICoreWebView2AcceleratorKeyPressedEventHandler* accelerator = nullptr;  // subscribed, if any
  // Empty until the back end sets a colour, which keeps "never set" distinct from a colour of all
  // zeros.
  std::optional<COREWEBVIEW2_COLOR> background;
  double zoom = 1.0;
  ICoreWebView2ZoomFactorChangedEventHandler* zoom_changed = nullptr;  // subscribed, if any

  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* v) override {
    if (!background) return E_FAIL;
    return *v = *background, S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR v) override {
    return background = v, S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* v) override { return *v = visible, S_OK; }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL v) override { return visible = v, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* v) override { return *v = bounds, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT v) override { return bounds = v, S_OK; }
  // The level as the user sets it: the change is raised to the subscriber.
  void zoom_by_user(double level) {
    // Stored before the handler runs, because the handler is given null arguments and has to read
    // the new level through get_ZoomFactor.
    zoom = level;
    if (zoom_changed) zoom_changed->Invoke(this, nullptr);
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* v) override { return *v = zoom, S_OK; }
  // Changes the level without raising the event; a test that wants the back end notified uses
  // zoom_by_user().
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double v) override { return zoom = v, S_OK; }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h,
                                                  EventRegistrationToken* t) override {
    // There is room for a single subscriber, so a second subscription without a removal in between
    // fails instead of replacing the first.
    if (zoom_changed) return E_FAIL;
    h->AddRef();
    zoom_changed = h;
    // A fixed token is enough with one subscriber. The accelerator event also uses 1, without a
    // clash, since each remove method looks at its own field.
    t->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken t) override {
    if (!zoom_changed || t.value != 1) return E_INVALIDARG;
    // Empties the field before releasing, so it does not hold a released pointer even if the
    // release runs other code. A second removal then finds null and returns E_INVALIDARG.
    std::exchange(zoom_changed, nullptr)->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*,
                                         EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*,
                                          EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* h, EventRegistrationToken* t) override {
    // Same rule as for the zoom event: one subscriber at a time, and the field is free again after
    // a removal.
    if (accelerator) return E_FAIL;
    h->AddRef();
    accelerator = h;
    t->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken t) override {
    if (!accelerator || t.value != 1) return E_INVALIDARG;
    std::exchange(accelerator, nullptr)->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* v) override { return *v = parent, S_OK; }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND v) override { return parent = v, S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  // Nothing is torn down: the view and its handlers stay usable, so a test can still inspect them
  // after the back end has closed the controller.
  HRESULT STDMETHODCALLTYPE Close() override { return ++closed, S_OK; }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** v) override {
    // Hands the caller a reference of its own to the same view, on top of the one the controller
    // keeps.
    view->AddRef();
    *v = view;
    return S_OK;
  }
};

// A response the environment made, as the back end gave it.
struct Response final : StandIn<ICoreWebView2WebResourceResponse> {
  Response() : StandIn({IID_ICoreWebView2WebResourceResponse}) {}
  // The environment fills these fields directly when it makes the response. Headers and body have
  // no working getter, so a test reads the fields.
  int status = 0;
  std::string reason, headers, body;
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* v) override { return *v = status, S_OK; }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int v) override { return status = v, S_OK; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* v) override { return give(reason, v); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR v) override {
    reason = utf8(v);
    return S_OK;
  }
};

// A plain GET for one address, without a body. The setters for address, method and content fail,
// so a back end cannot rewrite the request.
struct Request final : StandIn<ICoreWebView2WebResourceRequest> {
  explicit Request(std::string u)
      : StandIn({IID_ICoreWebView2WebResourceRequest}), uri(std::move(u)) {}
  std::string uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* v) override { return give(uri, v); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* v) override { return give("GET", v); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  // Success with a null stream says that there is no body, which a caller must check before
  // reading.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** v) override { return *v = nullptr, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
};

// A request of the view for an address; keeps the response it is given.
struct ResourceRequested final : StandIn<ICoreWebView2WebResourceRequestedEventArgs> {
  // Creates the request it owns; get_Request hands out references to that same object.
  explicit ResourceRequested(std::string uri)
      : StandIn({IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request(new Request(std::move(uri))) {}
  ~ResourceRequested() override {
    request->Release();
    if (response) response->Release();
  }
  Request* request;
  // Null until the back end answers, so null after the event means the request was left to the
  // network.
  Response* response = nullptr;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** v) override {
    request->AddRef();
    *v = request;
    return S_OK;
  }
  // An answer cannot be read back through the interface; a test looks at `response`.
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* v) override {
    // A later answer replaces an earlier one, whose reference is given up here so that one
    // response is held at a time.
    if (response) response->Release();
    // Only the environment's own responses are given here.
    response = static_cast<Response*>(v);
    // Keeps the response alive after the back end lets go of its own reference, so a test can read
    // it once the handler has returned.
    response->AddRef();
    return S_OK;
  }
  // Without a deferral the response has to be set before the handler returns.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* v) override {
    *v = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }
};

// Answers each controller at once, with a new view, and keeps them all.
struct Environment final : StandIn<ICoreWebView2Environment> {
  Environment() : StandIn({IID_ICoreWebView2Environment}) {}
  // Drops the environment's references to the controllers first; a controller nobody else holds
  // goes away then and takes its view along.
  ~Environment() override {
    for (auto* c : controllers) c->Release();
    if (newer) newer->Release();
    find->Release();
    find_options->Release();
  }
  // Of a newer runtime: ICoreWebView2Environment15 and views with the find
  // interface and the print call (set_newer()).
  IUnknown* newer = nullptr;
  Find* find = new Find();
  FindOptions* find_options = new FindOptions();
  // Its address is passed to each newer view, so the environment has to outlive any print call
  // made through them.
  int prints = 0;  // the runtime's print preview, shown
  // Call it once, and before the first controller is requested: views made earlier keep their null
  // `newer` and go on as an older runtime's.
  void set_newer() { newer = quillora_newer_environment(find_options); }
  // Same scheme as the view's: ICoreWebView2Environment15 goes to `newer` when it is set, any
  // other id to the base.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    bool answered = false;
    const HRESULT hr = newer_or(newer, {IID_ICoreWebView2Environment15}, riid, out, answered);
    return answered ? hr : StandIn::QueryInterface(riid, out);
  }
  // In order of creation, so a test finds the first window's controller at index 0. Each holds a
  // reference until the environment goes.
  std::vector<Controller*> controllers;
  // A failing value set here makes later controller requests fail, to test how the back end copes.
  HRESULT controller_result = S_OK;
  bool newer_controllers = false;  // controllers with ICoreWebView2Controller2

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    // The call itself succeeds and the failure arrives through the handler with a null controller,
    // so a back end that checks the return value alone would miss it.
    if (FAILED(controller_result)) return done->Invoke(controller_result, nullptr), S_OK;
    auto* view = new View();
    if (newer) view->newer = quillora_newer_view(find, &prints);
    auto* controller = new Controller(view, newer_controllers);
    // The controller took its own reference when constructed. Giving up the creation reference
    // here leaves the view owned by its controller alone, apart from what the back end takes.
    view->Release();
    controller->parent = parent;
    // Filed before the handler is invoked, so the controller can already be found in the list
    // while the back end is running its completion code.
    controllers.push_back(controller);
    return done->Invoke(S_OK, controller);
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    auto* response = new Response();
    response->status = status;
    response->reason = utf8(reason);
    response->headers = utf8(headers);
    // The stream is read to its end right away, so the stored body does not depend on what happens
    // to the stream later.
    char buffer[256];
    ULONG got = 0;
    // A body of 600 bytes comes in as 256, 256 and 88, and the next read yields 0 and ends the
    // loop. A null stream skips the loop and leaves the body empty; a failed read ends it with
    // what was read so far.
    while (content && SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0) {
      // Appends by length, so zero bytes in binary content are kept and leftovers of an earlier
      // read in the buffer are not.
      response->body.append(buffer, got);
    }
    *out = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* v) override {
    return give("stand-in", v);
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
};

}  // namespace quillora::shell::windows::testing
