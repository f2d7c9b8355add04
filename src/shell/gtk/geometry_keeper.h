// The window-geometry store on GTK: puts a window back where it was at the
// end of the last run, then follows its size, position, maximized and
// full-screen states and writes them (shortly after each change, and when
// the window closes) to the user's configuration folder.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/geometry_record.h"
#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class GeometryKeeper {
 public:
  GeometryKeeper(GtkWindow* window, std::filesystem::path file);
  ~GeometryKeeper();
  GeometryKeeper(const GeometryKeeper&) = delete;
  GeometryKeeper& operator=(const GeometryKeeper&) = delete;

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_timer(gpointer self);
  void restore();
  void changed();
  void save_now();

  GtkWindow* window_;
  SignalConnections signals_;
  std::filesystem::path file_;
  GeometryRecord record_;
  bool dirty_ = false;
  guint timer_ = 0;
};

// The store for the application's remembered window, under
// g_get_user_config_dir()/app_id/window-state.json. The window is restored
// at once; call before showing it.
std::unique_ptr<GeometryKeeper> keep_geometry(GtkWindow* window, const std::string& app_id);

}  // namespace quillora::gtk
