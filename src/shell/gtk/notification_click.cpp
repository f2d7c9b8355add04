#include "shell/gtk/notification_click.h"

namespace quillora::gtk {
namespace {

void on_activate(GSimpleAction*, GVariant*, gpointer app) {
  g_application_activate(G_APPLICATION(app));
}

}  // namespace

NotificationClick::NotificationClick(GApplication* app)
    : app_(G_APPLICATION(g_object_ref(app))), action_(g_simple_action_new("activate", nullptr)) {
  g_signal_connect(action_, "activate", G_CALLBACK(on_activate), app_);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action_));
}

NotificationClick::~NotificationClick() {
  g_action_map_remove_action(G_ACTION_MAP(app_), "activate");
  g_signal_handlers_disconnect_by_data(action_, app_);
  g_object_unref(action_);
  g_object_unref(app_);
}

}  // namespace quillora::gtk
