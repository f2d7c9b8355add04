/*
 * Serves a line-based JSON protocol on a Unix socket, with which the end-to-end tests inspect and
 * drive the running shell. Starting it checks the place, binds the socket and hands it to a
 * GSocketService, whose incoming connections are admitted by user ID. On each connection a line is
 * read, `handle` acts on its "op", and `respond` writes the answer and starts the next read. A
 * connection therefore has one request in progress at a time, and an operation that gave no answer
 * would stall it. Connections are kept alive by the shared pointers their callbacks hold.
 */
#include "shell/gtk/test_hooks/test_control.h"

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/gtk/document_script.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/test_hooks/window_state.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

using nlohmann::json;

// No list owns the connections. The pending read holds one shared pointer, and while a request is
// worked on its handler or callback holds another; when the last one goes, the streams are
// released. `in` and `socket` must both be set before that, since the destructor unreferences them
// unconditionally.
struct Connection : std::enable_shared_from_this<Connection> {
  GtkShell* shell = nullptr;
  GSocketConnection* socket = nullptr;
  GDataInputStream* in = nullptr;
  bool open = true;

  ~Connection() {
    g_object_unref(in);
    g_object_unref(socket);
  }
  void read_next();
  void respond(const json& answer);
};

json failure(const std::string& message) { return {{"ok", false}, {"error", message}}; }

// A JSON text from the page, or the text itself when it is not JSON.
json parse_or_text(const char* text) {
  // No text becomes JSON null. Otherwise `[1,2]` becomes an array and `12` a number, while
  // `hello`, which does not parse, stays the string "hello". The `false` makes a parse error come
  // back as a discarded value instead of an exception.
  if (!text) return nullptr;
  auto value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json(text) : value;
}

std::optional<unsigned long> xid_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A window not yet realized has no GdkWindow, and on a backend other than X11 there is no XID;
  // callers then leave the "xid" key out.
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
  return gdk_x11_window_get_xid(gdk);
}

// The address the view shows now, as a test observes it.
std::string view_uri(const WebWindow& w) {
  const char* uri = webkit_web_view_get_uri(w.view());
  return uri ? uri : "";
}

// Whether the view may draw through accelerated compositing.
bool accelerated(WebKitWebView* view) {
  return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)) !=
         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

// The centre of `button` in `window`'s pixels.
json button_center(GtkWindow* window, GtkWidget* button) {
  GtkAllocation size;
  gtk_widget_get_allocation(button, &size);
  int x = 0, y = 0;
  // GTK works in logical pixels, so the scale factor is applied last. A button of 80 by 30 at
  // (100, 10) has its centre at (140, 25), which at scale 2 is reported as [280, 50].
  gtk_widget_translate_coordinates(button, GTK_WIDGET(window), size.width / 2, size.height / 2, &x,
                                   &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return {x * scale, y * scale};
}

// Where the page starts in `window`'s pixels: the window's own strips and
// notices above it move it down.
json page_corner(GtkWindow* window, WebKitWebView* view) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(window), 0, 0, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return {x * scale, y * scale};
}

json describe_windows(GtkShell& shell) {
  json windows = json::array();
  for (const auto& handle : shell.windows()) {
    const auto w = shell.window_by_label(handle->label());
    GtkWindow* window = w->window();
    json entry = {{"label", w->label()},
                  {"title", gtk_window_get_title(window) ? gtk_window_get_title(window) : ""},
                  {"url", view_uri(*w)},
                  {"focused", gtk_window_is_active(window) != FALSE},
                  {"accelerated", accelerated(w->view())}};
    // Keys for things that are unknown or not showing are left out rather than set to null, here
    // and below, so a test looks for the key itself.
    if (auto p = w->handle()->outer_position()) {
      entry["x"] = p->x;
      entry["y"] = p->y;
    }
    if (auto xid = xid_of(window)) entry["xid"] = *xid;
    entry["page"] = page_corner(window, w->view());
    // `report` fills in what the window is showing. The button pointers in the state are used only
    // under the text they belong to, as they mean something only while that notice or strip is up.
    WindowState state;
    w->report(state);
    if (state.notice_bar) entry["notice_bar"] = *state.notice_bar;
    if (state.recovery_notice) {
      // The notice's text and where its reload button is, in window pixels.
      entry["notice"] = {{"text", *state.recovery_notice},
                         {"button", button_center(window, state.reload_button)}};
    }
    if (state.strip) {
      entry["strip"] = {{"text", *state.strip},
                        {"label", gtk_button_get_label(GTK_BUTTON(state.strip_button))},
                        {"button", button_center(window, state.strip_button)}};
    }
    if (state.page_strip) {
      entry["page_strip"] = {{"text", *state.page_strip},
                             {"label", gtk_button_get_label(GTK_BUTTON(state.page_strip_button))},
                             {"button", button_center(window, state.page_strip_button)}};
    }
    windows.push_back(entry);
  }
  // The order matters: a pop-up's position in this array is the index that "eval" takes in its
  // "popup" field.
  json popups = json::array();
  for (const auto& popup : shell.popups()) {
    const char* title = gtk_window_get_title(popup->window());
    const char* uri = webkit_web_view_get_uri(popup->view());
    json entry = {{"title", title ? title : ""},
                  {"url", uri ? uri : ""},
                  {"accelerated", accelerated(popup->view())}};
    if (auto xid = xid_of(popup->window())) entry["xid"] = *xid;
    WindowState state;
    popup->report(state);
    if (state.recovery_notice) entry["notice"] = {{"text", *state.recovery_notice}};
    popups.push_back(entry);
  }
  return {{"ok", true}, {"windows", windows}, {"popups", popups}};
}

// Like a console: an expression (awaited when it is a promise), or else
// statements whose completion value is the result.
void evaluate(std::shared_ptr<Connection> c, WebKitWebView* view, const std::string& script) {
  struct Job {
    std::shared_ptr<Connection> c;
    std::string script;
  };
  // The line breaks around the script keep a trailing `//` comment in it from swallowing the
  // closing brackets. With `1 + 1` the page returns the text "2", which is answered as the number
  // 2. Going through JSON.stringify also keeps the string "2" apart from the number.
  const std::string body = "return JSON.stringify(await (\n" + script + "\n));";
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        auto* target = WEBKIT_WEB_VIEW(source);
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value =
            webkit_web_view_call_async_javascript_function_finish(target, result, &error);
        if (value) {
          // JSON.stringify gives undefined, not a string, for a value such as undefined or a
          // function; the answer's value is then null.
          g_autofree char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
          job->c->respond({{"ok", true}, {"value", parse_or_text(text)}});
          return;
        }
        // Statements such as `let a = 2; a * 3` cannot stand inside the brackets and fail with a
        // SyntaxError, which sends the script to the second attempt. Any other error is the
        // script's own and is reported as it is.
        if (!g_strrstr(error->message, "SyntaxError")) {
          job->c->respond(failure(error->message));
          return;
        }
        // Ownership passes to the second callback, which wraps the job in a unique_ptr again;
        // without the release it would be freed at the end of this one.
        Job* fallback = job.release();
        webkit_web_view_evaluate_javascript(
            target, fallback->script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* source2, GAsyncResult* result2, gpointer data2) {
              std::unique_ptr<Job> job2(static_cast<Job*>(data2));
              g_autoptr(GError) error2 = nullptr;
              g_autoptr(JSCValue) value2 = webkit_web_view_evaluate_javascript_finish(
                  WEBKIT_WEB_VIEW(source2), result2, &error2);
              if (!value2) {
                job2->c->respond(failure(error2->message));
                return;
              }
              g_autofree char* text = jsc_value_to_json(value2, 0);
              job2->c->respond({{"ok", true}, {"value", parse_or_text(text)}});
            },
            fallback);
      },
      new Job{std::move(c), script});
}

// Each request must lead to one `respond`, at once or from a later callback: with none the next
// line is never read, and with two a second read would start while the first is pending.
void handle(const std::shared_ptr<Connection>& c, const std::string& line) {
  auto request = json::parse(line, nullptr, false);
  // The order of the tests counts: text that is not JSON is no object either, and "op" is looked
  // up only in an object. Converting an "op" that is not a string would throw.
  if (!request.is_object() || !request.contains("op") || !request["op"].is_string()) {
    c->respond(failure("bad request"));
    return;
  }
  const std::string op = request["op"];
  if (op == "windows") {
    c->respond(describe_windows(*c->shell));
    return;
  }
  if (op == "spelling") {
    WebKitWebContext* context = c->shell->context();
    json languages = json::array();
    const char* const* loaded = webkit_web_context_get_spell_checking_languages(context);
    for (; loaded && *loaded; ++loaded) languages.push_back(*loaded);
    c->respond({{"ok", true},
                {"enabled", webkit_web_context_get_spell_checking_enabled(context) != FALSE},
                {"languages", languages}});
    return;
  }
  // Handled before the label lookup below, because pop-ups are addressed by index and not by
  // label.
  if (op == "eval" && request.contains("popup")) {
    // A pop-up, by its place in the list of pop-ups.
    const auto& popups = c->shell->popups();
    const auto index = request.value("popup", popups.size());
    // With two pop-ups, 0 and 1 are accepted and 2 is refused. So is -1, which turns into a huge
    // number when converted to the unsigned index.
    if (index >= popups.size()) {
      c->respond(failure("no such pop-up"));
      return;
    }
    evaluate(c, popups[index]->view(), request.value("script", ""));
    return;
  }
  const std::string label = request.value("label", "");
  auto w = c->shell->window_by_label(label);
  // The operations below all act on a window, so an unknown "op" without a valid label gets this
  // error and not the one at the end.
  if (!w) {
    c->respond(failure("no window labelled " + label));
    return;
  }
  if (op == "url") {
    c->respond({{"ok", true}, {"url", view_uri(*w)}});
  } else if (op == "navigate") {
    // The answer follows as soon as `navigate` returns and says nothing about how the load went.
    w->navigate(request.value("url", ""));
    c->respond({{"ok", true}});
  } else if (op == "find_bar") {
    WindowState state;
    w->report(state);
    c->respond({{"ok", true},
                {"open", state.find_open},
                {"text", state.find_text},
                {"status", state.find_status}});
  } else if (op == "eval") {
    evaluate(c, w->view(), request.value("script", ""));
  } else if (op == "program_script") {
    // The text the program would evaluate in the window's document now.
    const auto guarded = script_for_document(w->document_address(), request.value("script", ""));
    c->respond(guarded ? json{{"ok", true}, {"script", *guarded}} : failure("no document"));
  } else if (op == "command") {
    json args = request.contains("args") ? request["args"] : json::object();
    // As the window's page would send it: the document committed last, or
    // the page on its way when none has committed yet.
    w->deliver_command(
        request.value("name", ""), args.dump(),
        shell::Reply{
            [c](std::string_view value) {
              // The callbacks hold `c`, so the connection lives until the command replies, however
              // late. The view is copied into a string because `parse_or_text` needs a terminated
              // one.
              c->respond({{"ok", true}, {"result", parse_or_text(std::string(value).c_str())}});
            },
            [c](std::string_view message) { c->respond(failure(std::string(message))); }},
        w->document_address().empty() ? view_uri(*w) : w->document_address());
  } else {
    c->respond(failure("unknown op " + op));
  }
}

// The callback's data is a heap-allocated shared pointer, which keeps the connection alive during
// the read. The callback copies it, deletes the allocation and goes on with the copy.
// `shared_from_this` needs an existing owner, so this cannot be called from a constructor.
void Connection::read_next() {
  g_data_input_stream_read_line_async(
      in, G_PRIORITY_DEFAULT, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::shared_ptr<Connection> c(*static_cast<std::shared_ptr<Connection>*>(data));
        delete static_cast<std::shared_ptr<Connection>*>(data);
        g_autofree char* line =
            g_data_input_stream_read_line_finish_utf8(c->in, result, nullptr, nullptr);
        if (!line) {
          c->open = false;  // closed by the peer, or not text
          return;
        }
        handle(c, line);
      },
      new std::shared_ptr<Connection>(shared_from_this()));
}

void Connection::respond(const json& answer) {
  if (!open) return;
  // `dump` without indentation escapes line breaks inside strings, so an answer is always a single
  // line and the added break marks its end.
  const std::string text = answer.dump() + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(socket));
  // The write is synchronous. If it fails, no further read is started, and the connection ends
  // with its last shared pointer.
  if (!g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr)) {
    open = false;
    return;
  }
  read_next();
}

// Only the user who runs the program may drive it, whatever the socket's
// mode says (a process with CAP_DAC_OVERRIDE gets past the mode).
bool peer_is_the_user(GSocketConnection* socket) {
  g_autoptr(GCredentials) peer =
      g_socket_get_credentials(g_socket_connection_get_socket(socket), nullptr);
  // A peer whose credentials cannot be read counts as another user; if only the user ID is
  // unavailable, the call gives -1, which does not match.
  return peer && g_credentials_get_unix_user(peer, nullptr) == geteuid();
}

gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
  if (!peer_is_the_user(socket)) {
    g_printerr("test control: refused a connection of another user\n");
    g_io_stream_close(G_IO_STREAM(socket), nullptr, nullptr);
    return TRUE;
  }
  auto c = std::make_shared<Connection>();
  c->shell = static_cast<GtkShell*>(data);
  // The signal only lends the socket for the duration of the handler, so a reference of our own is
  // needed.
  c->socket = G_SOCKET_CONNECTION(g_object_ref(socket));
  c->in = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket)));
  c->read_next();
  return TRUE;
}

// The socket's folder must be the user's alone, and what already sits at the
// path may only be a socket (one left by an earlier run): anything else is
// somebody's file, never removed.
shell::Expected<void> check_place(const std::string& path) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  struct stat st {};
  // `lstat` judges a symbolic link as itself, so a link to a suitable folder is refused as well.
  if (lstat(folder, &st) != 0) return shell::Error{std::string("folder: ") + g_strerror(errno)};
  // The mask 077 picks the group's and others' permissions: 0700 leaves 0 and passes, 0750 leaves
  // 050 and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    return shell::Error{"the folder must be a directory of the user's with mode 0700"};
  }
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return shell::Error{g_strerror(errno)};
  }
  if (!S_ISSOCK(st.st_mode)) return shell::Error{"exists and is not a socket; left as it is"};
  // Binding fails on a path that exists, even if nobody listens on that socket any more, so the
  // old one has to go first.
  if (unlink(path.c_str()) != 0) return shell::Error{g_strerror(errno)};
  return {};
}

// A listening socket at `path`, mode 0600. The mode is set between binding
// and listening, so nobody connects while it is still the umask's.
shell::Expected<GSocket*> listen_privately(const std::string& path) {
  auto place = check_place(path);
  if (!place) return place.error();
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSocket) socket =
      g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, &error);
  if (!socket) return shell::Error{error->message};
  g_autoptr(GSocketAddress) address = g_unix_socket_address_new(path.c_str());
  if (!g_socket_bind(socket, address, FALSE, &error)) return shell::Error{error->message};
  if (chmod(path.c_str(), 0600) != 0)
    return shell::Error{std::string("chmod: ") + g_strerror(errno)};
  if (!g_socket_listen(socket, &error)) return shell::Error{error->message};
  // The caller gets the reference; stealing the pointer keeps the automatic cleanup from dropping
  // it on return.
  return static_cast<GSocket*>(g_steal_pointer(&socket));
}

}  // namespace

// Takes over the caller's reference to `service` and gives it up in the destructor. `shell`
// reaches `on_incoming` as a raw pointer, so it must outlive the service's use of it.
TestControl::TestControl(GSocketService* service, GtkShell& shell) : service_(service) {
  signals_.connect(service_, "incoming", G_CALLBACK(on_incoming), &shell);
  g_socket_service_start(service_);
}

TestControl::~TestControl() {
  signals_.disconnect_all();
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_object_unref(service_);
  trace_teardown("test control");
}

// Null means there is no control socket, either because none was asked for (an empty variable
// counts as unset) or because setting it up failed. A failure is printed and otherwise left to the
// caller.
std::unique_ptr<TestControl> start_test_control(GtkShell& shell) {
  const char* path = g_getenv("QUILLORA_TEST_CONTROL");
  if (!path || !*path) return nullptr;
  auto socket = listen_privately(path);
  if (!socket) {
    g_printerr("test control: %s: %s\n", path, socket.error().message.c_str());
    return nullptr;
  }
  GSocketService* service = g_socket_service_new();
  g_autoptr(GError) error = nullptr;
  const bool added =
      g_socket_listener_add_socket(G_SOCKET_LISTENER(service), socket.value(), nullptr, &error);
  // The listener takes its own reference when it accepts the socket, so ours is dropped in either
  // case, before the result is checked.
  g_object_unref(socket.value());
  if (!added) {
    g_printerr("test control: %s\n", error->message);
    g_object_unref(service);
    return nullptr;
  }
  return std::make_unique<TestControl>(service, shell);
}

}  // namespace quillora::gtk
