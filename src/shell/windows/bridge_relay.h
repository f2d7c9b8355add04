// The Windows relay of the command bridge: the page's half of the bridge
// (bridge_page.h) sends "quillora-bridge-request" events on the document;
// this carries them to the program with `window.chrome.webview.postMessage`
// and gives its replies back as "quillora-bridge-reply". The runtime runs
// added scripts in every frame and in the page's own world, so both are
// added guarded to the service's top-level documents without an opener
// (only_in_documents_of, bridge_page.h), and the program takes messages
// only from a committed document of the service's origin (view_events.h).
#pragma once

namespace quillora::shell::windows {

// Every global it uses is captured before the page's own scripts run.
inline constexpr const char* kBridgeRelayScript = R"js((function () {
  var webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  var doc = document;
  var listen = EventTarget.prototype.addEventListener;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var post = webview.postMessage.bind(webview);
  var BridgeEvent = CustomEvent;
  listen.call(doc, "quillora-bridge-request", function (event) {
    post(String(event.detail));
  });
  listen.call(webview, "message", function (event) {
    if (typeof event.data !== "string") return;
    dispatch.call(doc, new BridgeEvent("quillora-bridge-reply", { detail: event.data }));
  });
})();
)js";

}  // namespace quillora::shell::windows
