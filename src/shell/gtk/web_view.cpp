#include "shell/gtk/web_view.h"

namespace quillora::gtk {

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitWebView* related,
                             WebKitUserContentManager* content) {
  GObject* view = related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                  "user-content-manager", content, nullptr))
                          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                  "user-content-manager", content, nullptr));
  return WEBKIT_WEB_VIEW(g_object_ref_sink(view));
}

}  // namespace quillora::gtk
