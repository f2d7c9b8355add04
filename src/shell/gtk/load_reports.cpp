/*
 * Listens to a web view's two load failure signals, reduces each failure to a LoadFailure and asks
 * the window's load_failed hook about it. The hook's answer becomes the signal's return value, so
 * it decides whether the engine goes on with its own handling.
 */
#include "shell/gtk/load_reports.h"

#include "shell/gtk/teardown_trace.h"

namespace quillora::gtk {

shell::LoadFailure classify_load_failure(const GError* error) {
  if (!error) return shell::LoadFailure::kOther;
  // Error codes have meaning only within their domain, so the domain is compared first. Domains
  // are quarks assigned at run time, which rules out a switch over them.
  if (error->domain == G_RESOLVER_ERROR) return shell::LoadFailure::kNetwork;
  if (error->domain == G_TLS_ERROR) {
    // Only a bad certificate counts as one; other TLS errors, such as a failed handshake, are
    // reported as network trouble.
    return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? shell::LoadFailure::kCertificate
                                                      : shell::LoadFailure::kNetwork;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code == WEBKIT_NETWORK_ERROR_TRANSPORT ? shell::LoadFailure::kNetwork
                                                         : shell::LoadFailure::kOther;
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PROXY_FAILED:
        return shell::LoadFailure::kNetwork;
      default:
        return shell::LoadFailure::kOther;
    }
  }
  return shell::LoadFailure::kOther;
}

LoadReports::LoadReports(WebKitWebView* view, const shell::WindowSpec& spec)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), spec_(spec) {
  signals_.connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  signals_.connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
}

LoadReports::~LoadReports() {
  // The handlers hold a bare pointer to this object, so they go before the reference that keeps
  // the view alive for disconnecting.
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("load reports");
}

bool LoadReports::report(const char* uri, shell::LoadFailure why) const {
  // A missing address or an unset hook gives false, which leaves the failure to the engine.
  return uri && spec_.load_failed && spec_.load_failed(uri, why);
}

gboolean LoadReports::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri,
                                     GError* error, gpointer self) {
  // TRUE: the rules show their page; the engine's does not come.
  return static_cast<LoadReports*>(self)->report(failing_uri, classify_load_failure(error));
}

gboolean LoadReports::on_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate*,
                                    GTlsCertificateFlags, gpointer self) {
  // Never a way past a refused certificate: either the rules' page, or the
  // engine's failure, which offers none either.
  return static_cast<LoadReports*>(self)->report(failing_uri, shell::LoadFailure::kCertificate);
}

}  // namespace quillora::gtk
