#include "shell/gtk/start_failure.h"

#include <gtk/gtk.h>

namespace quillora::gtk {

namespace {

constexpr const char* kHeadline = "No se pudo abrir Quillora";

#ifdef QUILLORA_TEST_HOOKS
// Test builds only: the dialog's whole text on its X window, for the end to
// end tests to read without an accessibility bus.
void expose_text_for_tests(GtkWidget* dialog, const std::string& reason) {
  gtk_widget_realize(dialog);
  GdkWindow* window = gtk_widget_get_window(dialog);
  const std::string text = std::string(kHeadline) + "\n" + reason;
  gdk_property_change(window, gdk_atom_intern_static_string("_QUILLORA_DIALOG_TEXT"),
                      gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}
#endif

}  // namespace

void show_start_failure(const std::string& reason) {
  if (!gtk_init_check(nullptr, nullptr)) return;  // no display: standard error only
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", kHeadline);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kHeadline);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
#ifdef QUILLORA_TEST_HOOKS
  expose_text_for_tests(dialog, reason);
#endif
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace quillora::gtk
