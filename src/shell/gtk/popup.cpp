#include "shell/gtk/popup.h"

#include <gtk/gtk.h>

#include "shell/gtk/download_gestures.h"
#include "shell/gtk/gtk_shell.h"

namespace quillora::gtk {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

void follow_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

void close_window(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

constexpr const char* kShowedPage = "quillora-showed-page";

void note_commit(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) g_object_set_data(G_OBJECT(view), kShowedPage, view);
}

void show_window(WebKitWebView* view, gpointer window) {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  if (geometry.width > 0 && geometry.height > 0) {
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width, geometry.height);
  }
  gtk_widget_show_all(GTK_WIDGET(window));
}

// A view of its own content manager. For a view related to its opener,
// WebKit still runs the opener's user scripts and message handlers in the new
// page, whatever manager the view holds. The window's scripts skip documents
// that have an opener (see only_in_own_windows); a pop-up opened without one
// may still get them, but never the bridge's secret, which is written only
// into documents of the program's own windows, so its commands are refused.
WebKitWebView* new_view(GtkShell& shell, WebKitWebView* opener) {
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  WebKitWebView* view =
      opener ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener,
                                            "user-content-manager", content, nullptr))
             : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context(),
                                            "user-content-manager", content, nullptr));
  note_navigation_gestures(view, opener);  // whether the user asked for its downloads
  return view;
}

GtkWindow* wrap_in_window(GtkShell& shell, WebKitWebView* view) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "notify::title", G_CALLBACK(follow_title), window);
  g_signal_connect(view, "close", G_CALLBACK(close_window), window);
  g_signal_connect(view, "load-changed", G_CALLBACK(note_commit), nullptr);
  gtk_application_add_window(shell.application(), window);
  shell.add_popup(window);
  return window;
}

}  // namespace

WebKitWebView* open_related_popup(GtkShell& shell, WebKitWebView* opener) {
  WebKitWebView* view = new_view(shell, opener);
  GtkWindow* window = wrap_in_window(shell, view);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(show_window), window);
  return view;
}

WebKitWebView* open_popup(GtkShell& shell, const std::string& url) {
  WebKitWebView* view = new_view(shell, nullptr);
  GtkWindow* window = wrap_in_window(shell, view);
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  return view;
}

void close_blank_popup(WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(view), kShowedPage)) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

}  // namespace quillora::gtk
