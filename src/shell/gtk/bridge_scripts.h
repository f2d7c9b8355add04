// The page-side halves of the command bridge (see bridge.h).
#pragma once

#include <string>
#include <string_view>

namespace quillora::gtk {

// A pop-up that a page opens with a link to its opener runs its opener's user
// scripts whatever content manager its view holds. The program never lets a
// page open one of its own windows, so a document with an opener is such a
// pop-up: the window's scripts stay out of it.
inline std::string only_in_own_windows(std::string_view script) {
  return "if (!window.opener) {\n" + std::string(script) + "\n}\n";
}

inline constexpr const char* kBridgeWorld = "quillora-bridge";
inline constexpr const char* kBridgeHandler = "quilloraBridge";

// Main world, top frame: defines window.__shellBridge. Every global it uses
// is captured before the page's own scripts run.
inline constexpr const char* kPageBridgeScript = R"js((function () {
  if (window.__shellBridge) return;
  var doc = document;
  var listen = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var BridgeEvent = CustomEvent;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var pending = {};
  var next = 0;
  listen.call(doc, "quillora-bridge-reply", function (event) {
    var reply;
    try { reply = parse(String(event.detail)); } catch (e) { return; }
    var settle = reply && pending[reply.id];
    if (!settle) return;
    delete pending[reply.id];
    if (reply.ok) settle.resolve(reply.value); else settle.reject(new Error(String(reply.error)));
  });
  var bridge = Object.freeze({
    invoke: function (name, args) {
      var text;
      try { text = stringify(args === undefined ? null : args); } catch (e) { return Promise.reject(e); }
      return new Promise(function (resolve, reject) {
        var id = ++next;
        pending[id] = { resolve: resolve, reject: reject };
        dispatch.call(doc, new BridgeEvent("quillora-bridge-request",
            { detail: stringify({ id: id, name: String(name), args: String(text) }) }));
      });
    }
  });
  Object.defineProperty(window, "__shellBridge",
      { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)js";

// Private world, top frame: relays the page's requests to the message
// handler, signed with the secret once the program has armed the document.
inline constexpr const char* kRelayScript = R"js((function () {
  var handler = window.webkit.messageHandlers.quilloraBridge;
  var queue = [];
  function reply(id, ok, payload) {
    var message = ok ? { id: id, ok: true, value: payload === undefined ? null : payload }
                     : { id: id, ok: false, error: payload };
    document.dispatchEvent(new CustomEvent("quillora-bridge-reply",
        { detail: JSON.stringify(message) }));
  }
  function send(m) {
    handler.postMessage({ secret: window.__quilloraBridgeSecret, name: m.name, args: m.args })
        .then(function (value) { reply(m.id, true, value); },
              function (error) { reply(m.id, false, String(error && error.message || error)); });
  }
  function flush() {
    if (window.__quilloraBridgeSecret) queue.splice(0).forEach(send);
  }
  document.addEventListener("quillora-bridge-request", function (event) {
    var m;
    try { m = JSON.parse(String(event.detail)); } catch (e) { return; }
    if (!m || typeof m.id !== "number" || typeof m.name !== "string" ||
        typeof m.args !== "string") return;
    queue.push(m);
    flush();
  });
  window.__quilloraBridgeFlush = flush;
})();
)js";

// Evaluated in the private world of each document committed in a shell
// window's view; works whether or not the relay has run yet.
inline std::string arm_script(std::string_view secret) {
  return "window.__quilloraBridgeSecret = \"" + std::string(secret) +
         "\"; window.__quilloraBridgeFlush && window.__quilloraBridgeFlush();";
}

}  // namespace quillora::gtk
