/*
 * Builds a view with fresh settings and the given content manager, joined either to a related view
 * or to the context; when there is a related view, the context argument is not used.
 */
#include "shell/gtk/web_view.h"

#include "shell/gtk/render_mode.h"

namespace quillora::gtk {

WebKitWebView* make_web_view(WebKitWebContext* context, WebKitWebView* related,
                             WebKitUserContentManager* content) {
  g_autoptr(WebKitSettings) settings = new_view_settings();
  GObject* view =
      related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                      settings, "user-content-manager", content, nullptr))
              : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                      settings, "user-content-manager", content, nullptr));
  // Sinking the floating reference makes it the caller's own, so a container that later adds the
  // view takes a separate one.
  return WEBKIT_WEB_VIEW(g_object_ref_sink(view));
}

}  // namespace quillora::gtk
