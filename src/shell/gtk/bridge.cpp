#include "shell/gtk/bridge.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "shell/bridge_page.h"
#include "shell/gtk/bridge_relay.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/web_window.h"
#include "shell/guarded_script.h"
#include "shell/system_random.h"

namespace quillora::gtk {
namespace {

// 256 bits of the system's random source, in hex.
std::string random_secret() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 4; ++i) {
    auto word = system_random_u64();
    for (int j = 0; j < 16; ++j, word >>= 4) hex += kDigits[word & 0xf];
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

#ifdef QUILLORA_TEST_HOOKS
// Test builds only: an attacker who got into the bridge's world of any frame
// or pop-up, as far as it could. The page asks with a "quillora-e2e-forge"
// event whose detail is the message to post (JSON; "own" as its secret means
// the secret of this document's world, if the program armed it), and hears
// the handler's answer as "quillora-e2e-forged" ({ok, error}). The end to end
// tests send forged messages through it, so that each really reaches the
// handler's checks.
constexpr const char* kForgerScript = R"js((function () {
  var handler = window.webkit.messageHandlers.@BRIDGE_HANDLER@;
  document.addEventListener("quillora-e2e-forge", function (event) {
    var message = JSON.parse(String(event.detail));
    if (message && message.secret === "own") message.secret = window.@BRIDGE_SECRET@;
    function answer(ok, error) {
      document.dispatchEvent(new CustomEvent("quillora-e2e-forged",
          { detail: JSON.stringify({ ok: ok, error: error }) }));
    }
    handler.postMessage(message).then(function () { answer(true, null); },
        function (e) { answer(false, String(e && e.message || e)); });
  });
})();
)js";

std::string forger_script() {
  std::string script = page_globals::with_globals(kForgerScript);
  const std::string_view placeholder = "@BRIDGE_HANDLER@";
  script.replace(script.find(placeholder), placeholder.size(), kBridgeHandler);
  return script;
}
#endif

void add_script(WebKitUserContentManager* content, const char* source, const char* world,
                WebKitUserContentInjectedFrames frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME) {
  g_autoptr(WebKitUserScript) script =
      world ? webkit_user_script_new_for_world(source, frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                     nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
}

}  // namespace

Bridge::Bridge(GtkShell& shell, std::string window_label, std::string_view origin,
               WebKitUserContentManager* content)
    : shell_(shell),
      window_label_(std::move(window_label)),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeHandler,
                                                                         kBridgeWorld);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  signals_.connect(content_, signal.c_str(), G_CALLBACK(on_message), this);
  // Both halves only in the documents of `origin`: elsewhere a page finds
  // neither the global nor a relay that would answer its events.
  const std::string relay = shell::only_in_documents_of(origin, relay_script());
  const std::string page = shell::only_in_documents_of(origin, shell::page_bridge_script());
  if (!relay.empty()) add_script(content_, relay.c_str(), kBridgeWorld);
  if (!page.empty()) add_script(content_, page.c_str(), nullptr);
#ifdef QUILLORA_TEST_HOOKS
  add_script(content_, forger_script().c_str(), kBridgeWorld,
             WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
#endif
}

Bridge::~Bridge() {
  signals_.disconnect_all();
  // The web process keeps a content manager, its scripts included, for as
  // long as the manager has a message handler there, even after its last
  // view is gone: unless told here, while the window's page is still open,
  // the process that other windows share keeps every closed window's.
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_, kBridgeHandler,
                                                                         kBridgeWorld);
  if (view_) g_object_unref(view_);
  g_object_unref(content_);
  trace_teardown("bridge");
}

void Bridge::arm(WebKitWebView* view) {
  view_ = WEBKIT_WEB_VIEW(g_object_ref(view));
  signals_.connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

bool Bridge::document_settled() const {
  // A load that ends without any event of ours (a same-document move) leaves
  // the view idle: its document is the one that committed last.
  return !loading_next_document_ || !view_ || !webkit_web_view_is_loading(view_);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  auto secret = jsc_value_is_object(message) ? string_property(message, "secret") : std::nullopt;
  // Only the document committed last speaks for the window, and only while
  // no other is on its way.
  if (!secret || b->secret_.empty() || !same_secret(*secret, b->secret_) ||
      !b->document_settled()) {
    webkit_script_message_reply_return_error_message(reply, std::string(shell::kRefused).c_str());
    return TRUE;
  }
  auto name = string_property(message, "name");
  auto args = string_property(message, "args");
  if (!name || !args) {
    webkit_script_message_reply_return_error_message(reply, std::string(shell::kRefused).c_str());
    return TRUE;
  }
  auto settlement = std::make_shared<Settlement>(reply, jsc_value_get_context(message));
  b->deliver(std::move(*name), std::move(*args),
             shell::Reply{[settlement](std::string_view v) { settlement->resolve(v); },
                          [settlement](std::string_view m) { settlement->reject(m); }},
             b->document_address_);
  return TRUE;
}

// Each document of the view's top frame gets a secret of its own once
// committed; the one it replaced can no longer send anything.
void Bridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* b = static_cast<Bridge*>(self);
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    b->loading_next_document_ = true;
    return;
  }
  if (event == WEBKIT_LOAD_FINISHED) {  // also after a failure
    b->loading_next_document_ = false;
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  b->secret_ = random_secret();
  b->document_address_ = uri ? uri : "";
  b->loading_next_document_ = false;
  const std::string script = arm_script(b->secret_);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, kBridgeWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

void Bridge::deliver(std::string name, std::string args_json, shell::Reply reply,
                     std::string page_url) {
  auto* delegate = shell_.delegate();
  if (!delegate) {
    reply.reject("la aplicación no está lista");
    return;
  }
  shell::CommandCall call{std::move(name), std::move(args_json), window_label_,
                          std::move(page_url)};
  // Keep the window (and this bridge) alive while the handler runs; it may
  // close windows.
  auto keep = shell_.window_by_view(view_);
  delegate->command(call, std::move(reply));
}

}  // namespace quillora::gtk
