#include "shell/gtk/private_folders.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/gtk/process_environment.h"

namespace quillora::gtk {
namespace {

shell::Error folder_error(const std::string& folder, const std::string& why) {
  return shell::Error{"no se pudo proteger la carpeta " + folder + ": " + why};
}

}  // namespace

shell::Expected<void> make_private_folder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return folder_error(folder, std::strerror(errno));
  }
  // Checked and changed through one descriptor, so that what is checked is
  // what is changed.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return folder_error(folder, std::strerror(errno));
  struct stat st {};
  std::string why;
  if (fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (st.st_uid != geteuid()) {
    why = "pertenece a otro usuario";
  } else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
    why = std::strerror(errno);
  }
  close(fd);
  if (!why.empty()) return folder_error(folder, why);
  return {};
}

shell::Expected<void> make_private_folders(const std::string& app_id) {
  for (const char* base :
       {g_get_user_data_dir(), user_cache_folder().c_str(), g_get_user_config_dir()}) {
    g_autofree char* folder = g_build_filename(base, app_id.c_str(), nullptr);
    auto made = make_private_folder(folder);
    if (!made) return made;
  }
  // Inside the cache folder, and made before the first web process starts:
  // the sandbox shows a folder only when it exists.
  return make_private_folder(process_cache_folder());
}

}  // namespace quillora::gtk
