#include "shell/gtk/web_context.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/gtk/process_environment.h"

namespace quillora::gtk {
namespace {

struct AssetOrigin {
  std::string host;
  std::function<shell::AssetResponse(std::string_view)> serve;
};

void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
}

void serve_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* origin = static_cast<const AssetOrigin*>(data);
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  // Only the one local origin exists; other hosts of the scheme are not ours.
  if (!uri || g_strcmp0(g_uri_get_host(uri), origin->host.c_str()) != 0) {
    finish_with_error(request, "unknown local origin");
    return;
  }
  shell::AssetResponse asset;
  try {
    asset = origin->serve(webkit_uri_scheme_request_get_path(request));
  } catch (const std::exception& e) {
    finish_with_error(request, e.what());
    return;
  }
  auto size = static_cast<gint64>(asset.body.size());
  g_autoptr(GBytes) bytes = g_bytes_new(asset.body.data(), asset.body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
  if (asset.content_security_policy) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                asset.content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// The program's own pages: a secure origin that only its own pages and the
// program itself may load. Display-isolated, a page of any other scheme can
// neither frame it, fetch from it, open it nor navigate to it; the program's
// own loads of it still go ahead. Not CORS-enabled: no other origin reads it.
void register_asset_origin(WebKitWebContext* context, const shell::RunOptions& options) {
  if (options.asset_scheme.empty()) return;
  const char* scheme = options.asset_scheme.c_str();
  webkit_web_context_register_uri_scheme(context, scheme, serve_asset_request,
                                         new AssetOrigin{options.asset_host, options.serve_asset},
                                         [](gpointer p) { delete static_cast<AssetOrigin*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme);
}

std::string folder_of(const char* base, const std::string& app_id) {
  g_autofree char* path = g_build_filename(base, app_id.c_str(), nullptr);
  return path;
}

// Said explicitly rather than left to the engine's defaults: a certificate
// that does not verify ends the load (the service's own test certificate,
// trusted by name below, is the only exception), and a site framed or
// fetched by a page gets no cookies.
void refuse_bad_certificates_and_third_party_cookies(WebKitWebsiteDataManager* data) {
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
}

}  // namespace

shell::Expected<WebKitWebContext*> make_web_context(const shell::RunOptions& options) {
  const std::string data_dir = folder_of(g_get_user_data_dir(), options.app_id);
  const std::string cache_dir = folder_of(user_cache_folder().c_str(), options.app_id);
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  g_autofree char* cookies = g_build_filename(data_dir.c_str(), "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  refuse_bad_certificates_and_third_party_cookies(data);

  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // Web processes run the pages, which are untrusted: each in its own
  // bubblewrap sandbox, without the user's files. Must precede the first view.
  // Everything that touches files (profile, cache, certificate trust,
  // dictionary, downloads) stays in this process or the network process; of
  // the user's cache folder they see only the processes' own cache folder
  // (process_environment.h).
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  if (!options.trusted_cert_pem.empty()) {
    GError* error = nullptr;
    g_autoptr(GTlsCertificate) cert =
        g_tls_certificate_new_from_pem(options.trusted_cert_pem.c_str(), -1, &error);
    if (!cert) {
      std::string message = std::string("certificado de confianza inválido: ") + error->message;
      g_error_free(error);
      g_object_unref(context);
      return shell::Error{message};
    }
    webkit_web_context_allow_tls_certificate_for_host(context, cert, options.service_host.c_str());
  }

  register_asset_origin(context, options);
  return context;
}

}  // namespace quillora::gtk
