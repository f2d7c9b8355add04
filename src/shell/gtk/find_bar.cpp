#include "shell/gtk/find_bar.h"

#include <algorithm>
#include <memory>

#include "shell/gtk/accessible.h"

namespace quillora::gtk {
namespace {

constexpr guint kMaxMatches = 1000;
// A script world of our own: the page neither sees nor disturbs what runs there.
constexpr const char* kFindWorld = "quillora-find";
constexpr auto kFindOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                             WEBKIT_FIND_OPTIONS_WRAP_AROUND);

GtkWidget* icon_button(const char* icon, const char* name, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tooltip);
  name_for_readers(button, name);
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      finder_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      cancellable_(g_cancellable_new()) {
  entry_ = GTK_WIDGET(g_object_ref_sink(gtk_search_entry_new()));
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Buscar en la página");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  name_for_readers(entry_, "Buscar en la página");
  status_ = GTK_WIDGET(g_object_ref_sink(gtk_label_new("")));
  // Read as what it is, "1 de 3" or "Sin resultados", each time it changes.
  name_for_readers(status_, "Sin búsqueda", ATK_ROLE_STATUSBAR);
  gtk_label_set_width_chars(GTK_LABEL(status_), 14);
  gtk_label_set_xalign(GTK_LABEL(status_), 0.0f);
  previous_ = GTK_WIDGET(
      g_object_ref_sink(icon_button("go-up-symbolic", "Anterior", "Anterior (Mayús+Intro)")));
  next_ = GTK_WIDGET(
      g_object_ref_sink(icon_button("go-down-symbolic", "Siguiente", "Siguiente (Intro)")));

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), status_, FALSE, FALSE, 0);

  bar_ = GTK_WIDGET(g_object_ref_sink(gtk_search_bar_new()));
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  // Looked up before the row goes in: its arrows have no label either.
  if (GtkWidget* close = unlabelled_button(bar_)) name_for_readers(close, "Cerrar la búsqueda");
  gtk_container_add(GTK_CONTAINER(bar_), row);
  name_for_readers(bar_, "Buscar en la página", ATK_ROLE_TOOL_BAR);
  // Escape in the entry ("stop-search") closes the bar.
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));

  box_ = GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)));
  gtk_box_pack_start(GTK_BOX(box_), bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), GTK_WIDGET(view_), TRUE, TRUE, 0);

  signals_.connect(entry_, "search-changed", G_CALLBACK(+[](FindBar* self) { self->search(); }),
                   this, G_CONNECT_SWAPPED);
  signals_.connect(
      entry_, "key-press-event",
      G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, FindBar* self) -> gboolean {
        const guint key = event->keyval;
        if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_ISO_Enter) {
          return FALSE;
        }
        self->step((event->state & GDK_SHIFT_MASK) ? Step::kPrevious : Step::kNext);
        return TRUE;
      }),
      this);
  signals_.connect(entry_, "next-match",
                   G_CALLBACK(+[](FindBar* self) { self->step(Step::kNext); }), this,
                   G_CONNECT_SWAPPED);
  signals_.connect(entry_, "previous-match",
                   G_CALLBACK(+[](FindBar* self) { self->step(Step::kPrevious); }), this,
                   G_CONNECT_SWAPPED);
  signals_.connect(next_, "clicked", G_CALLBACK(+[](FindBar* self) { self->step(Step::kNext); }),
                   this, G_CONNECT_SWAPPED);
  signals_.connect(previous_, "clicked",
                   G_CALLBACK(+[](FindBar* self) { self->step(Step::kPrevious); }), this,
                   G_CONNECT_SWAPPED);
  // Every way of closing (Escape, the close button, close()) ends here.
  signals_.connect(bar_, "notify::search-mode-enabled", G_CALLBACK(+[](FindBar* self) {
                     if (self->is_open()) return;
                     ++self->searches_;  // a search about to start is dropped
                     webkit_find_controller_search_finish(self->finder_);
                     self->index_ = 0;
                     self->show_status("", false);
                     gtk_widget_grab_focus(GTK_WIDGET(self->view_));
                   }),
                   this, G_CONNECT_SWAPPED);
  signals_.connect(
      finder_, "found-text",
      G_CALLBACK(+[](WebKitFindController*, guint count, FindBar* self) { self->found(count); }),
      this);
  signals_.connect(
      finder_, "counted-matches",
      G_CALLBACK(+[](WebKitFindController*, guint count, FindBar* self) { self->counted(count); }),
      this);
  signals_.connect(finder_, "failed-to-find-text",
                   G_CALLBACK(+[](FindBar* self) { self->not_found(); }), this, G_CONNECT_SWAPPED);
  gtk_widget_show_all(box_);
}

FindBar::~FindBar() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  signals_.disconnect_all();
  for (gpointer object :
       {gpointer(finder_), gpointer(entry_), gpointer(status_), gpointer(previous_),
        gpointer(next_), gpointer(bar_), gpointer(box_), gpointer(view_)}) {
    g_object_unref(object);
  }
}

void FindBar::open() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);  // selects the entry's text
}

bool FindBar::close() {
  if (!is_open()) return false;
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE);
  return true;
}

bool FindBar::is_open() const {
  return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_)) != FALSE;
}

std::string FindBar::text() const { return gtk_entry_get_text(GTK_ENTRY(entry_)); }

void FindBar::search() {
  const std::string wanted = text();
  index_ = 0;
  if (wanted.empty()) {
    webkit_find_controller_search_finish(finder_);
    show_status("", false);
    return;
  }
  pending_ = Step::kNew;
  total_ = 0;
  // WebKit starts at the page's selection and tells how many matches there
  // are, not which one it selected: with the selection cleared first, the
  // search starts at the top and its first match is match 1.
  struct Started {
    FindBar* bar;
    guint search;
  };
  webkit_web_view_evaluate_javascript(
      view_, "getSelection().removeAllRanges()", -1, kFindWorld, nullptr, cancellable_,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Started> started(static_cast<Started*>(data));
        g_autoptr(GError) error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        g_clear_object(&value);  // the result does not matter, only that it ran
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // bar gone
        FindBar* bar = started->bar;
        if (started->search != bar->searches_) return;  // a newer search follows
        bar->search_from_top(bar->text());
      },
      new Started{this, ++searches_});
}

void FindBar::search_from_top(const std::string& wanted) {
  if (wanted.empty()) return;
  webkit_find_controller_search(finder_, wanted.c_str(), kFindOptions, kMaxMatches);
  webkit_find_controller_count_matches(finder_, wanted.c_str(), kFindOptions, kMaxMatches);
}

void FindBar::step(Step step) {
  if (text().empty()) return;
  if (index_ == 0) {  // nothing found yet: start over
    search();
    return;
  }
  pending_ = step;
  if (step == Step::kNext) {
    webkit_find_controller_search_next(finder_);
  } else {
    webkit_find_controller_search_previous(finder_);
  }
}

void FindBar::found(guint count) {
  if (!is_open()) return;  // the answer to a search from before closing
  if (count == 0) {
    not_found();
    return;
  }
  // A search forwards reports every match; one backwards only the one it
  // selected. The count asked for separately is the total.
  if (total_ == 0 && pending_ == Step::kNew) total_ = count;
  const guint total = std::max(total_, 1u);
  // WebKit tells how many matches there are, not which one it selected:
  // count from the first match of a new search, which is where it starts.
  switch (pending_) {
    case Step::kNew:
      index_ = 1;
      break;
    case Step::kNext:
      index_ = index_ >= total ? 1 : index_ + 1;
      break;
    case Step::kPrevious:
      index_ = index_ <= 1 ? total : index_ - 1;
      break;
  }
  pending_ = Step::kNew;
  show_count();
}

void FindBar::counted(guint count) {
  if (!is_open()) return;
  total_ = count;
  if (index_ == 0) return;  // not found yet, or no longer
  index_ = std::min(index_, std::max(total_, 1u));
  show_count();
}

void FindBar::show_count() {
  if (total_ > kMaxMatches) {
    show_status("más de " + std::to_string(kMaxMatches), false);
    return;
  }
  show_status(std::to_string(index_) + " de " + std::to_string(total_), false);
}

void FindBar::not_found() {
  if (!is_open()) return;
  index_ = 0;
  show_status(text().empty() ? "" : "Sin resultados", !text().empty());
}

void FindBar::show_status(const std::string& status, bool failed) {
  gtk_label_set_text(GTK_LABEL(status_), status.c_str());
  name_for_readers(status_, status.empty() ? "Sin búsqueda" : status.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(entry_);
  if (failed) {
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  } else {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
  }
}

}  // namespace quillora::gtk
