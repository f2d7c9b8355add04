// What a screen reader is told about a widget that shows no words of its
// own (an icon button, a bar around a text): its name, and its role where
// GTK's own does not say what it is.
#pragma once

#include <gtk/gtk.h>

namespace quillora::gtk {

inline void name_for_readers(GtkWidget* widget, const char* name, AtkRole role = ATK_ROLE_INVALID) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (!accessible) return;
  atk_object_set_name(accessible, name);
  if (role != ATK_ROLE_INVALID) atk_object_set_role(accessible, role);
}

// The close button that GTK adds to an info or search bar: an icon with no
// name. It is the one button of `container`'s tree without a label.
inline GtkWidget* unlabelled_button(GtkWidget* container) {
  if (GTK_IS_BUTTON(container) && !gtk_button_get_label(GTK_BUTTON(container))) return container;
  if (!GTK_IS_CONTAINER(container)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = unlabelled_button(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

}  // namespace quillora::gtk
