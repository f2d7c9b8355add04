// The page's half of the command bridge, the same for every back end:
// `window.<kShellBridge>.invoke(name, args)` sends the command as a
// kBridgeRequest event on the document and settles its promise from the
// matching kBridgeReply (names in page_globals.h). A back end's relay, in a
// world the page cannot reach, carries the requests to the program and back.
#pragma once

#include <string>
#include <string_view>

#include "shell/page_globals.h"

namespace quillora::shell {

// A pop-up that a page opens with a link to its opener runs its opener's user
// scripts whatever content manager its view holds. The program never lets a
// page open one of its own windows, so a document with an opener is such a
// pop-up: the window's scripts stay out of it.
inline std::string only_in_own_windows(std::string_view script) {
  return "if (!window.opener) {\n" + std::string(script) + "\n}\n";
}

// The one answer to every refused command, whatever the reason: a refusal
// tells the page nothing about the window or its rules.
inline constexpr std::string_view kRefused = "orden rechazada";

// Main world, top frame: defines the bridge global. Every global it uses is
// captured before the page's own scripts run.
inline std::string page_bridge_script() {
  return page_globals::with_globals(R"js((function () {
  if (window.@SHELL_BRIDGE@) return;
  var doc = document;
  var listen = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var BridgeEvent = CustomEvent;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var pending = {};
  var next = 0;
  listen.call(doc, "@BRIDGE_REPLY@", function (event) {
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
        dispatch.call(doc, new BridgeEvent("@BRIDGE_REQUEST@",
            { detail: stringify({ id: id, name: String(name), args: String(text) }) }));
      });
    }
  });
  Object.defineProperty(window, "@SHELL_BRIDGE@",
      { value: bridge, writable: false, configurable: false, enumerable: false });
})();
)js");
}

}  // namespace quillora::shell
