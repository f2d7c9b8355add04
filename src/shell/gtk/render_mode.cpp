#include "shell/gtk/render_mode.h"

#include <glib.h>

#include <cstring>

namespace quillora::gtk {
namespace {

// Whether the machine offers a GPU for rendering: a DRM render node.
bool gpu_present() {
  static const bool present = [] {
    GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
    if (!dri) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dri)) {
      if (std::strncmp(name, "renderD", 7) == 0) {
        found = true;
        break;
      }
    }
    g_dir_close(dri);
    return found;
  }();
  return present;
}

}  // namespace

WebKitSettings* new_view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  // With a GPU, the engine's default: accelerated.
  if (!gpu_present()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  return settings;
}

}  // namespace quillora::gtk
