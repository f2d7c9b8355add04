// Tells a window's rules how its top-level loads fail (network, certificate
// or other), so that they may show a page of their own instead of the
// engine's. Each document that commits is told by the navigation reports.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

// What a failed load's error is, as the rules see it.
shell::LoadFailure classify_load_failure(const GError* error);

class LoadReports {
 public:
  // Reports the loads of `view` (kept referenced) to the hooks in `spec`,
  // which must outlive this object. Made after the navigation reports, whose
  // own failures (hand-overs, downloads) are settled before any report.
  LoadReports(WebKitWebView* view, const shell::WindowSpec& spec);
  ~LoadReports();
  LoadReports(const LoadReports&) = delete;
  LoadReports& operator=(const LoadReports&) = delete;

 private:
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                 gpointer self);
  static gboolean on_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                GTlsCertificateFlags, gpointer self);
  bool report(const char* uri, shell::LoadFailure why) const;

  WebKitWebView* view_;
  SignalConnections signals_;
  const shell::WindowSpec& spec_;
};

}  // namespace quillora::gtk
