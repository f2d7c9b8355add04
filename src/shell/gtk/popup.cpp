#include "shell/gtk/popup.h"

#include "shell/gtk/download_gestures.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/navigation_reports.h"
#include "shell/gtk/page_permissions.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/web_view.h"

namespace quillora::gtk {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

constexpr const char* kShowedPage = "quillora-showed-page";

// A view of its own content manager. For a view related to its opener,
// WebKit still runs the opener's user scripts and message handlers in the new
// page, whatever manager the view holds. The window's scripts skip documents
// that have an opener (see only_in_own_windows), and the bridge also every
// document that is not the service's (only_in_documents_of); a service page
// opened without an opener may still get them, but never the bridge's
// secret, which is written only into documents of the program's own
// windows, so its commands are refused.
WebKitWebView* new_view(GtkShell& shell, WebKitWebView* opener) {
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  WebKitWebView* view = make_web_view(shell.context(), opener, content);
  note_navigation_gestures(view);  // whether the user asked for its downloads
  return view;
}

}  // namespace

Popup::Popup(GtkShell& shell, WebKitWebView* view, const std::string& first_address)
    : shell_(shell), view_(view) {
  if (auto* delegate = shell_.delegate()) hooks_ = delegate->popup_hooks();
  window_ = GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  gtk_window_set_default_size(window_, kDefaultWidth, kDefaultHeight);
  // The page fills the window; the box leaves room for the recovery's notice.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  navigation_ = std::make_unique<NavigationReports>(shell_, view_, hooks_);
  permissions_ = std::make_unique<PagePermissions>(view_, hooks_);
  recovery_ = std::make_unique<WebProcessRecovery>(view_, GTK_BOX(box), first_address, hooks_);

  signals_.connect(view_, "notify::title", G_CALLBACK(on_title), this);
  signals_.connect(view_, "close", G_CALLBACK(on_close), this);
  signals_.connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  signals_.connect(view_, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
  signals_.connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_application_add_window(shell_.application(), window_);
}

Popup::~Popup() {
  recovery_.reset();
  permissions_.reset();
  navigation_.reset();
  signals_.disconnect_all();
  g_object_unref(view_);
  g_object_unref(window_);
  trace_teardown("pop-up");
}

void Popup::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(static_cast<Popup*>(self)->window_, title ? title : "");
}

void Popup::on_close(WebKitWebView*, gpointer self) {
  gtk_widget_destroy(GTK_WIDGET(static_cast<Popup*>(self)->window_));
}

void Popup::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  g_object_set_data(G_OBJECT(view), kShowedPage, view);
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<Popup*>(self)->document_url_ = uri ? uri : "";
}

void Popup::on_ready_to_show(WebKitWebView* view, gpointer self) {
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  GtkWindow* window = static_cast<Popup*>(self)->window_;
  if (geometry.width > 0 && geometry.height > 0) {
    gtk_window_set_default_size(window, geometry.width, geometry.height);
  }
  gtk_widget_show_all(GTK_WIDGET(window));
}

void Popup::on_destroy(GtkWidget*, gpointer self) {
  auto* p = static_cast<Popup*>(self);
  p->shell_.forget_popup(p);  // the last owner: the pop-up is gone from here on
}

WebKitWebView* open_related_popup(GtkShell& shell, WebKitWebView* opener,
                                  const std::string& address) {
  return shell.add_popup(new_view(shell, opener), address).view();
}

WebKitWebView* open_popup(GtkShell& shell, const std::string& url) {
  Popup& popup = shell.add_popup(new_view(shell, nullptr), url);
  webkit_web_view_load_uri(popup.view(), url.c_str());
  gtk_widget_show_all(GTK_WIDGET(popup.window()));
  return popup.view();
}

void close_blank_popup(WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(view), kShowedPage)) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(window)) gtk_widget_destroy(window);
}

}  // namespace quillora::gtk
