#include "shell/gtk/bridge.h"

#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <random>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

constexpr const char* kHandlerName = "quilloraBridge";

std::string random_secret() {
  std::random_device random;  // the system's random source
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    auto word = random();
    for (int j = 0; j < 8; ++j) {
      hex += kDigits[word & 0xf];
      word >>= 4;
    }
  }
  return hex;
}

// One pending page promise: settled once, by the first of resolve/reject,
// or rejected when every copy of the Reply is dropped unanswered.
class Settlement {
 public:
  Settlement(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~Settlement() {
    reject("sin respuesta");
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  Settlement(const Settlement&) = delete;
  Settlement& operator=(const Settlement&) = delete;

  void resolve(std::string_view json) {
    if (settled_) return;
    settled_ = true;
    g_autoptr(JSCValue) value = jsc_value_new_from_json(context_, std::string(json).c_str());
    if (!value) value = jsc_value_new_null(context_);
    webkit_script_message_reply_return_value(reply_, value);
  }
  void reject(std::string_view message) {
    if (settled_) return;
    settled_ = true;
    webkit_script_message_reply_return_error_message(reply_, std::string(message).c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool settled_ = false;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  g_autoptr(JSCValue) value = jsc_value_object_get_property(object, name);
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  g_autofree char* text = jsc_value_to_string(value);
  return std::string(text);
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  auto secret = jsc_value_is_object(message) ? string_property(message, "secret") : std::nullopt;
  auto name = secret ? string_property(message, "name") : std::nullopt;
  auto args = secret ? string_property(message, "args") : std::nullopt;
  if (!secret || !same_secret(*secret, w->bridge_secret) || !name || !args) {
    webkit_script_message_reply_return_error_message(reply, "mensaje rechazado");
    return TRUE;
  }
  auto settlement = std::make_shared<Settlement>(reply, jsc_value_get_context(message));
  deliver_command(*w, std::move(*name), std::move(*args),
                  shell::Reply{[settlement](std::string_view v) { settlement->resolve(v); },
                               [settlement](std::string_view m) { settlement->reject(m); }});
  return TRUE;
}

}  // namespace

std::string bridge_script(std::string_view secret) {
  // Everything the bridge uses is captured before any page script runs, so
  // a page cannot intercept the secret by replacing globals later.
  std::string script = R"js((function () {
  var handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.)js";
  script += kHandlerName;
  script += R"js(;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var secret = ")js";
  script += secret;
  script += R"js(";
  var bridge = Object.freeze({
    invoke: function (name, args) {
      var text;
      try {
        text = stringify(args === undefined ? null : args);
      } catch (e) {
        return Promise.reject(e);
      }
      return post({ secret: secret, name: String(name), args: String(text) });
    }
  });
  Object.defineProperty(window, "__shellBridge",
      { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)js";
  return script;
}

void attach_bridge(WebWindow& w) {
  w.bridge_secret = random_secret();
  webkit_user_content_manager_register_script_message_handler_with_reply(w.content, kHandlerName,
                                                                         nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(w.content, signal.c_str(), G_CALLBACK(on_message), &w);
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      bridge_script(w.bridge_secret).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w.content, script);
}

void deliver_command(WebWindow& w, std::string name, std::string args_json, shell::Reply reply) {
  auto* delegate = w.shell->delegate();
  if (!delegate) {
    reply.reject("la aplicación no está lista");
    return;
  }
  const char* uri = webkit_web_view_get_uri(w.view);
  shell::CommandCall call{std::move(name), std::move(args_json), w.spec.label, uri ? uri : ""};
  // Keep the window alive while the handler runs; it may close windows.
  auto keep = w.shell->window_by_view(w.view);
  delegate->command(call, std::move(reply));
}

}  // namespace quillora::gtk
