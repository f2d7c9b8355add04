#include "shell/gtk/profile_lock.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillora::gtk {

ProfileLock::~ProfileLock() { close(fd_); }  // closing releases the lock

shell::Expected<std::unique_ptr<ProfileLock>> lock_profile(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return shell::Error{"no se pudo crear la carpeta del perfil " + folder + ": " +
                        std::strerror(errno)};
  }
  const std::string path = folder + "/instancia.lock";
  // Close-on-exec: the web processes must not keep the lock of a dead copy.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return shell::Error{"no se pudo abrir " + path + ": " + std::strerror(errno)};
  }
  // flock: released by the system when the process ends, however it ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      return shell::Error{
          "Quillora ya está abierta con este perfil. Usa la ventana que ya está abierta o "
          "ciérrala antes de volver a abrir Quillora."};
    }
    return shell::Error{"no se pudo bloquear " + path + ": " + std::strerror(error)};
  }
  return std::make_unique<ProfileLock>(fd);
}

}  // namespace quillora::gtk
