// The bare program the native benchmark compares against: one window with
// one web view, the same two-step start (a tiny local page probes the
// service, then replaces itself with its admin page), the same certificate
// trust, and a link asking for a new window opens it in a window of its own.
//   bare [--related] ORIGIN CERT_PEM
// --related: new windows hold views related to the main one, sharing its
// web process; otherwise each view is separate.
// BARE_USER_SCRIPT=FILE adds FILE as a user script of every page (top frame,
// at document start), to tell what a script costs apart from the rest.
// BARE_POLL_CALL=JS evaluates JS in the main view 5 s after start and every
// 20 s after that, as the program's inbox clock calls its page's poll.
// BARE_NO_COMPOSITING=1 draws without accelerated compositing, as the
// program does on a machine without a GPU: the floor in the same drawing.
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* origin;
static gboolean related;
static WebKitWebView* main_view;

static const char START_PAGE[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Bare</title></head><body>"
    "<p>Conectando…</p><script>"
    "const o = %s;"
    "function probe() {"
    "  fetch(o + '/favicon.svg?ping=' + Date.now(), {mode: 'no-cors', cache: 'no-store'})"
    "    .then(() => location.replace(o + '/admin'), () => setTimeout(probe, 500));"
    "}"
    "probe();</script></body></html>";

static void serve_start_page(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  char* quoted = g_strdup_printf("'%s'", origin);
  char* page = g_strdup_printf(START_PAGE, quoted);
  gsize size = strlen(page);
  GInputStream* stream = g_memory_input_stream_new_from_data(page, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, "text/html");
  g_object_unref(stream);
  g_free(quoted);
}

static GtkWidget* new_window(WebKitWebView* view, const char* uri) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 880);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, uri);
  gtk_widget_show_all(window);
  return window;
}

static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
  (void)data;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  WebKitWebView* opened =
      related ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(view))
              : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                             webkit_web_view_get_context(view), NULL));
  new_window(opened, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

static gboolean on_poll_clock(gpointer call) {
  webkit_web_view_evaluate_javascript(main_view, call, -1, NULL, NULL, NULL, NULL, NULL);
  return G_SOURCE_CONTINUE;
}

static gboolean on_first_poll(gpointer call) {
  on_poll_clock(call);
  g_timeout_add_seconds(20, on_poll_clock, call);
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--related") == 0) {
    related = TRUE;
    first = 2;
  }
  if (argc - first != 2) {
    g_printerr("usage: bare [--related] ORIGIN CERT_PEM\n");
    return 2;
  }
  origin = argv[first];
  GError* error = NULL;
  GTlsCertificate* cert = g_tls_certificate_new_from_file(argv[first + 1], &error);
  if (!cert) {
    g_printerr("bare: %s\n", error->message);
    return 1;
  }
  GUri* uri = g_uri_parse(origin, G_URI_FLAGS_NONE, NULL);
  if (!uri) {
    g_printerr("bare: not an origin: %s\n", origin);
    return 2;
  }

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_allow_tls_certificate_for_host(context, cert, g_uri_get_host(uri));
  webkit_web_context_register_uri_scheme(context, "bare", serve_start_page, NULL, NULL);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  main_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  if (g_strcmp0(g_getenv("BARE_NO_COMPOSITING"), "1") == 0)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(main_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  const char* script_file = g_getenv("BARE_USER_SCRIPT");
  if (script_file && *script_file) {
    char* source = NULL;
    if (!g_file_get_contents(script_file, &source, NULL, &error)) {
      g_printerr("bare: %s\n", error->message);
      return 1;
    }
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(main_view),
                                           script);
    webkit_user_script_unref(script);
    g_free(source);
  }
  g_signal_connect(main_view, "decide-policy", G_CALLBACK(on_decide_policy), NULL);
  const char* poll_call = g_getenv("BARE_POLL_CALL");
  if (poll_call && *poll_call) g_timeout_add_seconds(5, on_first_poll, (gpointer)poll_call);
  GtkWidget* window = new_window(main_view, "bare://app/index.html");
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_main();
  g_uri_unref(uri);
  g_object_unref(cert);
  return 0;
}
