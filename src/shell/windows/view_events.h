// One web view's events carried to its window's hooks: navigations of the
// top document and of frames, commits and failures, bridge messages, new
// windows, permission requests and external schemes. Decides nothing: the
// hooks of the window's spec answer, and this carries their answers out,
// with the guards the runtime needs (a pending top document, messages only
// from the committed document's origin, an explicit answer to every request).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/shell.h"
#include "shell/windows/certificate_hold.h"
#include "shell/windows/com_ref.h"
#include "shell/windows/navigation_ledger.h"
#include "shell/windows/own_origin.h"
#include "shell/windows/process_failure.h"
#include "shell/windows/sdk.h"

namespace quillora::shell::windows {

class ViewEvents {
 public:
  struct Carrier {
    // The reply of a bridge command to the page (PostWebMessageAsString).
    std::function<void(std::string_view json)> post_to_page;
    // Makes the window of an allowed pop-up, of the inner size its page
    // asked for (nullopt: none), and calls `done` with its view, or with
    // none when it could not be made.
    std::function<void(std::string_view url, std::optional<Size> asked,
                       std::function<void(ComRef<ICoreWebView2>)> done)>
        make_popup;
    // Carries out what a failed process of the runtime needs.
    std::function<void(ProcessFailureStep)> recover;
    // Loads `url` again in the view (a certificate accepted after its failure).
    std::function<void(std::string_view url)> load_again;
    // Opens `url` in a new pop-up the rules allowed already.
    std::function<void(std::string_view url)> open_in_popup;
    // Starts the wait of a page that stopped answering: once `limit` has
    // passed, hang_limit_reached() on the UI thread.
    std::function<void(std::chrono::milliseconds limit)> wait_for_hang;
  };

  // `spec`, `delegate` and the carrier's targets outlive this object.
  // `own_origin`: scheme://host of the program's own pages, which only the
  // back end's own navigations reach (empty: none).
  ViewEvents(const WindowSpec& spec, AppDelegate* delegate, Carrier carrier,
             CertificateHold certificates = CertificateHold({}, {}), std::string own_origin = {});

  // The back end itself is about to navigate the view to `address`: the
  // one way a window reaches the program's own pages.
  void program_navigates(std::string_view address) { own_.program_navigates(address); }
  // Whether a request for the program's own origin may be answered now: the
  // top document is one of the program's pages, or the back end's own
  // navigation is on its way there.
  bool serves_own_origin() const { return own_.top_document_is_own(); }

  HRESULT navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
  HRESULT frame_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
  // `source`: the view's address as it is now.
  HRESULT content_loading(ICoreWebView2ContentLoadingEventArgs* args, std::string_view source);
  HRESULT navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args);
  HRESULT web_message_received(ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args);
  HRESULT permission_requested(ICoreWebView2PermissionRequestedEventArgs* args);
  // The runtime asks about a server's certificate after the failed navigation.
  HRESULT server_certificate_error(ICoreWebView2ServerCertificateErrorDetectedEventArgs* args);
  HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  // The view's page was loaded again, or the view made anew.
  void view_restored() {
    failures_.view_restored();
    hang_waiting_ = false;
  }
  // The page that stopped answering did not answer within its limit: its
  // process is ended now, unless it answered in between.
  void hang_limit_reached();
  // Always cancelled: the rules have handed over what they allow already.
  static HRESULT launching_external_scheme(ICoreWebView2LaunchingExternalUriSchemeEventArgs* args);

  // Whether a script may be evaluated in the view now (no document pending).
  bool may_evaluate() const { return !ledger_.pending(); }
  // The script guarded to the committed document's origin; nullopt when
  // there is none or a navigation is pending.
  std::optional<std::string> guarded_for_document(std::string_view script) const;
  const std::optional<std::string>& document_url() const { return document_url_; }
  // Whether the latest navigation to `url` (a download's) was the user's own.
  bool user_gesture_for(const std::string& url) const;

 private:
  void deliver(std::string_view message, std::string page_url);
  NavigationAnswer ask(const std::string& uri, bool gesture) const;

  const WindowSpec& spec_;
  AppDelegate* delegate_;
  Carrier carrier_;
  NavigationLedger ledger_;
  OwnOrigin own_;
  ProcessFailures failures_;
  CertificateHold certificates_;
  std::map<std::uint64_t, std::string> addresses_;  // of navigations let proceed
  std::map<std::string, bool> gestures_;            // the latest navigation per address
  std::optional<std::string> document_url_;
  bool hang_waiting_ = false;  // a hang's limit is running out
};

}  // namespace quillora::shell::windows
