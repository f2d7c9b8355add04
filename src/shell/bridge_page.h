// The page's half of the command bridge, the same for every back end:
// `window.__shellBridge.invoke(name, args)` sends the command as a
// "quillora-bridge-request" event on the document and settles its promise
// from the matching "quillora-bridge-reply". A back end's relay, in a world
// the page cannot reach, carries the requests to the program and back.
#pragma once

#include <string>
#include <string_view>

namespace quillora::shell {

// A pop-up that a page opens with a link to its opener runs its opener's user
// scripts whatever content manager its view holds. The program never lets a
// page open one of its own windows, so a document with an opener is such a
// pop-up: the window's scripts stay out of it.
inline std::string only_in_own_windows(std::string_view script) {
  return "if (!window.opener) {\n" + std::string(script) + "\n}\n";
}

// Main world, top frame: defines window.__shellBridge (see page_globals.h).
// Every global it uses is captured before the page's own scripts run.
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

}  // namespace quillora::shell
