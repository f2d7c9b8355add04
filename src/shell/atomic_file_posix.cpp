/*
 * Prepares the new contents under a unique name, then lets rename swap them in whole.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/atomic_file.h"

namespace quillora {
namespace {

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) return false;
    // write may take fewer bytes than asked; the next round sends the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes a rename in the folder durable.
void sync_folder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent, meaning the current folder.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

bool replace_file_atomically(const std::filesystem::path& file, std::string_view contents) {
  // A sibling name, since rename cannot cross file systems.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const bool written = write_all(fd, contents);
  const bool flushed = ::fsync(fd) == 0;
  // close comes first so that the descriptor is released even after a failed write.
  bool ok = (::close(fd) == 0) && written && flushed;
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  sync_folder(file.parent_path());
  return true;
}

}  // namespace quillora
