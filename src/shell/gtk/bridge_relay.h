// The private-world half of the command bridge on WebKit (see bridge.h):
// the relay from the page's bridge (shell/bridge_page.h) to the script
// message handler, and the secret that arms it.
#pragma once

#include <string>
#include <string_view>

#include "shell/page_globals.h"

namespace quillora::gtk {

inline constexpr const char* kBridgeWorld = "quillora-bridge";
inline constexpr const char* kBridgeHandler = "quilloraBridge";

// Private world, top frame: relays the page's requests to the message
// handler, signed with the secret once the program has armed the document.
inline std::string relay_script() {
  std::string script = page_globals::with_globals(R"js((function () {
  var handler = window.webkit.messageHandlers.@BRIDGE_HANDLER@;
  var queue = [];
  function reply(id, ok, payload) {
    var message = ok ? { id: id, ok: true, value: payload === undefined ? null : payload }
                     : { id: id, ok: false, error: payload };
    document.dispatchEvent(new CustomEvent("@BRIDGE_REPLY@",
        { detail: JSON.stringify(message) }));
  }
  function send(m) {
    handler.postMessage({ secret: window.@BRIDGE_SECRET@, name: m.name, args: m.args })
        .then(function (value) { reply(m.id, true, value); },
              function (error) { reply(m.id, false, String(error && error.message || error)); });
  }
  function flush() {
    if (window.@BRIDGE_SECRET@) queue.splice(0).forEach(send);
  }
  document.addEventListener("@BRIDGE_REQUEST@", function (event) {
    var m;
    try { m = JSON.parse(String(event.detail)); } catch (e) { return; }
    if (!m || typeof m.id !== "number" || typeof m.name !== "string" ||
        typeof m.args !== "string") return;
    queue.push(m);
    flush();
  });
  window.@BRIDGE_FLUSH@ = flush;
})();
)js");
  const std::string_view placeholder = "@BRIDGE_HANDLER@";
  script.replace(script.find(placeholder), placeholder.size(), kBridgeHandler);
  return script;
}

// Evaluated in the private world of each document committed in a shell
// window's view; works whether or not the relay has run yet.
inline std::string arm_script(std::string_view secret) {
  return "window." + std::string(page_globals::kBridgeSecret) + " = \"" + std::string(secret) +
         "\"; " + page_globals::call_if_defined(page_globals::kBridgeFlush, "") + ";";
}

}  // namespace quillora::gtk
