#include "shell/windows/view_events.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "shell/guarded_script.h"
#include "shell/windows/click_state.h"
#include "shell/windows/com_callback.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

bool flag(const std::function<HRESULT(BOOL*)>& get) {
  BOOL value = FALSE;
  return SUCCEEDED(get(&value)) && value;
}

// The size the page gave window.open, where the runtime tells it.
std::optional<Size> asked_size(ICoreWebView2NewWindowRequestedEventArgs* args) {
  ComRef<ICoreWebView2WindowFeatures> features;
  if (FAILED(args->get_WindowFeatures(features.put())) || !features) return std::nullopt;
  UINT32 width = 0;
  UINT32 height = 0;
  if (!flag([&](BOOL* v) { return features->get_HasSize(v); }) ||
      FAILED(features->get_Width(&width)) || FAILED(features->get_Height(&height))) {
    return std::nullopt;
  }
  return Size{static_cast<int>(std::min<UINT32>(width, 1 << 16)),
              static_cast<int>(std::min<UINT32>(height, 1 << 16))};
}

// A reload or a step through the history, where the runtime tells it; an
// older runtime does not, and a navigation to the document's own address
// is then taken for its reload.
NavigationKind kind_of(ICoreWebView2NavigationStartingEventArgs* args, std::string_view uri,
                       const std::optional<std::string>& document) {
  if (auto three = ComRef<ICoreWebView2NavigationStartingEventArgs>(args)
                       .query<ICoreWebView2NavigationStartingEventArgs3>(
                           IID_ICoreWebView2NavigationStartingEventArgs3)) {
    COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
    if (SUCCEEDED(three->get_NavigationKind(&kind))) {
      if (kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD) return NavigationKind::kReload;
      if (kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD) {
        return NavigationKind::kBackOrForward;
      }
      return NavigationKind::kNewDocument;
    }
  }
  return document && *document == uri ? NavigationKind::kReload : NavigationKind::kNewDocument;
}

}  // namespace

ViewEvents::ViewEvents(const WindowSpec& spec, AppDelegate* delegate, Carrier carrier,
                       CertificateHold certificates, std::string own_origin)
    : spec_(spec),
      delegate_(delegate),
      carrier_(std::move(carrier)),
      own_(std::move(own_origin)),
      certificates_(std::move(certificates)) {}

HRESULT ViewEvents::navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  const std::string uri = taken_text([&](LPWSTR* p) { return args->get_Uri(p); });
  UINT64 id = 0;
  args->get_NavigationId(&id);
  const bool gesture = flag([&](BOOL* v) { return args->get_IsUserInitiated(v); });
  const bool redirected = flag([&](BOOL* v) { return args->get_IsRedirected(v); });
  // A page's link, script, form or redirect to the program's own pages goes
  // nowhere, before the rules are asked: they never see one, on any platform.
  if (!own_.may_start(uri, kind_of(args, uri, document_url_), redirected)) {
    args->put_Cancel(TRUE);
    ledger_.started(id, false);
    addresses_.erase(id);
    return S_OK;
  }
  gestures_.insert_or_assign(uri, gesture);
  const auto answer = ask(uri, gesture);
  if (answer == NavigationAnswer::kProceed) {
    ledger_.started(id, true);
    own_.proceeds(id, uri);
    addresses_[id] = uri;
    return S_OK;
  }
  args->put_Cancel(TRUE);
  ledger_.started(id, false);
  addresses_.erase(id);
  // The top document is known here: kOutside hands over at once too.
  if ((answer == NavigationAnswer::kOutside || answer == NavigationAnswer::kHandOverNow) &&
      spec_.hand_over) {
    spec_.hand_over(uri, gesture);
  }
  if (answer == NavigationAnswer::kNewWindow && carrier_.open_in_popup) {
    carrier_.open_in_popup(uri);
  }
  return S_OK;
}

NavigationAnswer ViewEvents::ask(const std::string& uri, bool gesture) const {
  if (!spec_.navigation) return NavigationAnswer::kProceed;
  NavigationRequest request;
  request.url = uri;
  request.user_gesture = gesture;
  // The user's click, with the keys and button held; a reload of the
  // document (Ctrl+R) is the user's too, but no click.
  if (uri != document_url_) add_click_state(request);
  return spec_.navigation(request);
}

bool ViewEvents::user_gesture_for(const std::string& url) const {
  const auto it = gestures_.find(url);
  return it != gestures_.end() && it->second;
}

HRESULT ViewEvents::frame_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  const std::string uri = taken_text([&](LPWSTR* p) { return args->get_Uri(p); });
  // No frame shows the program's own pages: the program never puts one there.
  if (own_.holds(uri)) {
    args->put_Cancel(TRUE);
    return S_OK;
  }
  const bool gesture = flag([&](BOOL* v) { return args->get_IsUserInitiated(v); });
  gestures_.insert_or_assign(uri, gesture);
  // A frame's navigation to an outside address goes nowhere, whatever the
  // answer: only the top document hands over or opens a pop-up.
  const auto answer = ask(uri, gesture);
  if (answer != NavigationAnswer::kProceed) args->put_Cancel(TRUE);
  return S_OK;
}

HRESULT ViewEvents::content_loading(ICoreWebView2ContentLoadingEventArgs* args,
                                    std::string_view source) {
  UINT64 id = 0;
  args->get_NavigationId(&id);
  const bool error_page = flag([&](BOOL* v) { return args->get_IsErrorPage(v); });
  ledger_.content_loading(id, error_page);
  own_.committed(id, source, error_page);
  hang_waiting_ = false;  // the page answers again
  failures_.page_answered();
  if (error_page) {
    document_url_.reset();
    return S_OK;
  }
  document_url_ = std::string(source);
  if (spec_.document_committed) spec_.document_committed(source);
  return S_OK;
}

HRESULT ViewEvents::navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 id = 0;
  args->get_NavigationId(&id);
  hang_waiting_ = false;  // the page answers again
  failures_.page_answered();
  const bool success = flag([&](BOOL* v) { return args->get_IsSuccess(v); });
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  args->get_WebErrorStatus(&status);
  int http = 0;
  // Older runtimes have no status code: a failure without one is told.
  if (auto two = ComRef<ICoreWebView2NavigationCompletedEventArgs>(args)
                     .query<ICoreWebView2NavigationCompletedEventArgs2>(
                         IID_ICoreWebView2NavigationCompletedEventArgs2)) {
    two->get_HttpStatusCode(&http);
  }
  std::string address;
  if (auto it = addresses_.find(id); it != addresses_.end()) {
    address = std::move(it->second);
    addresses_.erase(it);
  }
  own_.completed(id);
  if (!ledger_.completed(id)) return S_OK;
  const auto why = load_failure_of(success, static_cast<WebErrorStatus>(status), http);
  if (!why || certificates_.hold(address, *why)) return S_OK;
  if (spec_.load_failed) spec_.load_failed(address, *why);
  return S_OK;
}

HRESULT ViewEvents::server_certificate_error(
    ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
  const std::string uri = taken_text([&](LPWSTR* p) { return args->get_RequestUri(p); });
  std::string pem;
  ComRef<ICoreWebView2Certificate> certificate;
  if (SUCCEEDED(args->get_ServerCertificate(certificate.put())) && certificate) {
    pem = taken_text([&](LPWSTR* p) { return certificate->ToPemEncoding(p); });
  }
  const auto decision = certificates_.certificate_error(uri, pem);
  // Never the runtime's default: its page could offer a way past.
  args->put_Action(decision.accept ? COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW
                                   : COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL);
  if (decision.load_again && carrier_.load_again) {
    own_.program_navigates(*decision.load_again);
    carrier_.load_again(*decision.load_again);
  }
  if (decision.failed_url && spec_.load_failed) {
    spec_.load_failed(*decision.failed_url, LoadFailure::kCertificate);
  }
  return S_OK;
}

HRESULT ViewEvents::web_message_received(ICoreWebView2WebMessageReceivedEventArgs* args) {
  // The message was sent by a document that may be gone already, or by the
  // next one: only a committed document of the bridge's origin speaks, and
  // only while no navigation is on its way. Any page can post through the
  // runtime's own object, with or without the bridge's relay.
  if (ledger_.pending() || !document_url_ || !delegate_ || spec_.bridge_origin.empty()) {
    return S_OK;
  }
  std::string source = taken_text([&](LPWSTR* p) { return args->get_Source(p); });
  if (document_origin(*document_url_) != spec_.bridge_origin ||
      document_origin(source) != spec_.bridge_origin) {
    return S_OK;
  }
  LPWSTR raw = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&raw)) || !raw) return S_OK;  // not a string
  const std::string message = utf8(raw);
  CoTaskMemFree(raw);
  deliver(message, std::move(source));
  return S_OK;
}

void ViewEvents::deliver(std::string_view message, std::string page_url) {
  const auto request = nlohmann::json::parse(message, nullptr, false);
  if (!request.is_object() || !request.contains("id") || !request["id"].is_number_integer() ||
      !request.contains("name") || !request["name"].is_string() || !request.contains("args") ||
      !request["args"].is_string()) {
    return;
  }
  const auto id = request["id"].get<std::int64_t>();
  CommandCall call{request["name"].get<std::string>(), request["args"].get<std::string>(),
                   spec_.label, std::move(page_url)};
  // A reply reaches the document that asked, or nobody: after a navigation
  // the next document's calls count from 1 again.
  auto post = carrier_.post_to_page;
  const auto asked_by = document_url_;
  auto still_there = std::make_shared<std::function<bool()>>(
      [this, asked_by] { return !ledger_.pending() && document_url_ == asked_by; });
  auto send = [post, still_there](nlohmann::json reply) {
    if (post && (*still_there)()) post(reply.dump());
  };
  Reply reply{[send, id](std::string_view value) {
                auto parsed = nlohmann::json::parse(value, nullptr, false);
                if (parsed.is_discarded()) parsed = nullptr;
                send({{"id", id}, {"ok", true}, {"value", parsed}});
              },
              [send, id](std::string_view error) {
                send({{"id", id}, {"ok", false}, {"error", std::string(error)}});
              }};
  delegate_->command(call, std::move(reply));
}

HRESULT ViewEvents::new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  const std::string uri = taken_text([&](LPWSTR* p) { return args->get_Uri(p); });
  const bool gesture = flag([&](BOOL* v) { return args->get_IsUserInitiated(v); });
  // The program opens none of its own pages in a page's new window.
  const bool allowed =
      !own_.holds(uri) && spec_.new_window && spec_.new_window(uri, gesture) && carrier_.make_popup;
  if (!allowed) {
    // Unhandled, the runtime would open a window of its own.
    args->put_Handled(TRUE);
    return S_OK;
  }
  // The new view must be given before the deferral completes.
  ComRef<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put())) || !deferral) {
    args->put_Handled(TRUE);
    return S_OK;
  }
  ComRef<ICoreWebView2NewWindowRequestedEventArgs> kept(args);
  carrier_.make_popup(uri, asked_size(args), [kept, deferral](ComRef<ICoreWebView2> view) {
    if (view) {
      kept->put_NewWindow(view.get());
    } else {
      kept->put_Handled(TRUE);
    }
    deferral->Complete();
  });
  return S_OK;
}

HRESULT ViewEvents::permission_requested(ICoreWebView2PermissionRequestedEventArgs* args) {
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  args->get_PermissionKind(&kind);
  const auto state = answer_permission(spec_.permission, static_cast<WebPermissionKind>(kind));
  // An answer for this request alone, never kept in the profile.
  if (auto three = ComRef<ICoreWebView2PermissionRequestedEventArgs>(args)
                       .query<ICoreWebView2PermissionRequestedEventArgs3>(
                           IID_ICoreWebView2PermissionRequestedEventArgs3)) {
    three->put_SavesInProfile(FALSE);
  }
  args->put_State(static_cast<COREWEBVIEW2_PERMISSION_STATE>(state));
  return S_OK;
}

HRESULT ViewEvents::process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
  args->get_ProcessFailedKind(&kind);
  const auto failed = static_cast<ProcessFailedKind>(kind);
  if (failed == ProcessFailedKind::kRenderProcessUnresponsive) {
    // The runtime reports a hang every few seconds: the page gets its limit
    // from the first report, and is ended only if it does not answer by then.
    if (spec_.unresponsive_limit.count() == 0 || hang_waiting_ || !carrier_.wait_for_hang) {
      return S_OK;
    }
    hang_waiting_ = true;
    carrier_.wait_for_hang(spec_.unresponsive_limit);
    return S_OK;
  }
  const auto step = failures_.failed(failed, spec_);
  if (step != ProcessFailureStep::kNothing && carrier_.recover) carrier_.recover(step);
  return S_OK;
}

void ViewEvents::hang_limit_reached() {
  if (!hang_waiting_) return;
  hang_waiting_ = false;
  const auto step = failures_.failed(ProcessFailedKind::kRenderProcessUnresponsive, spec_);
  if (step != ProcessFailureStep::kNothing && carrier_.recover) carrier_.recover(step);
}

HRESULT ViewEvents::launching_external_scheme(
    ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
  args->put_Cancel(TRUE);
  return S_OK;
}

std::optional<std::string> ViewEvents::guarded_for_document(std::string_view script) const {
  if (ledger_.pending() || !document_url_) return std::nullopt;
  // The origin as the page serialises it, the program's own pages' included.
  return script_for_document(*document_url_, script);
}

}  // namespace quillora::shell::windows
