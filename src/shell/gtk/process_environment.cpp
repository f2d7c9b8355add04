#include "shell/gtk/process_environment.h"

#include <glib.h>

#include <cstdio>
#include <optional>

namespace quillora::gtk {
namespace {

// Each would weaken the web processes' sandbox: off altogether, or open to
// a debugger.
constexpr const char* kSandboxWeakeners[] = {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
                                             "WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX"};

constexpr const char* kCacheHome = "XDG_CACHE_HOME";

struct Settled {
  std::optional<std::string> cache_home;  // as the user's session set it
  std::string user_cache;
  std::string process_cache;
};

Settled& settled() {
  static Settled s;
  return s;
}

// The variable when it names an absolute path (a relative one is to be
// ignored), else ".cache" in the home folder.
std::string find_user_cache_folder() {
  const char* set = g_getenv(kCacheHome);
  if (set && g_path_is_absolute(set)) return set;
  g_autofree char* path = g_build_filename(g_get_home_dir(), ".cache", nullptr);
  return path;
}

}  // namespace

shell::Expected<void> settle_process_environment(const std::string& app_id) {
  for (const char* name : kSandboxWeakeners) {
    if (!g_getenv(name)) continue;
    std::fprintf(stderr, "quillora: %s is set; ignored, the web processes stay sandboxed\n", name);
    g_unsetenv(name);
  }
  Settled& s = settled();
  if (const char* set = g_getenv(kCacheHome)) s.cache_home = set;
  s.user_cache = find_user_cache_folder();
  g_autofree char* processes =
      g_build_filename(s.user_cache.c_str(), app_id.c_str(), "procesos", nullptr);
  s.process_cache = processes;
  // GLib reads the variable once, on the first question; the sandbox shows
  // the web processes what GLib answers, and they inherit the variable.
  g_setenv(kCacheHome, processes, TRUE);
  if (s.process_cache != g_get_user_cache_dir()) {
    return shell::Error{"la carpeta de caché no se pudo apartar de las páginas"};
  }
  return {};
}

const std::string& user_cache_folder() { return settled().user_cache; }

const std::string& process_cache_folder() { return settled().process_cache; }

GAppLaunchContext* new_user_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  const Settled& s = settled();
  if (s.cache_home) {
    g_app_launch_context_setenv(context, kCacheHome, s.cache_home->c_str());
  } else {
    g_app_launch_context_unsetenv(context, kCacheHome);
  }
  return context;
}

}  // namespace quillora::gtk
