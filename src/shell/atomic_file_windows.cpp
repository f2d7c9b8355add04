/*
 * Prepares the new contents in a sibling file, closes it, then moves it over the target in one
 * call.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "shell/atomic_file.h"

namespace quillora {
namespace {

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // _write reports its count as an int, so large data goes in pieces: 2.5 MiB takes rounds of 1,
    // 1 and 0.5.
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(data.size(), 1 << 20));
    const int n = ::_write(fd, data.data(), chunk);
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool replace_file_atomically(const std::filesystem::path& file, std::string_view contents) {
  std::string temp = file.string() + ".XXXXXX";
  // This only picks an unused name, with the size counting the final null; _O_EXCL below makes
  // opening fail if another program creates that file first.
  if (::_mktemp_s(temp.data(), temp.size() + 1) != 0) return false;
  const int fd =
      ::_open(temp.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  const bool written = write_all(fd, contents);
  const bool flushed = ::_commit(fd) == 0;
  bool ok = (::_close(fd) == 0) && written && flushed;
  // Replaces an existing file too, and returns once the move is on disk.
  if (ok) {
    ok = ::MoveFileExW(std::filesystem::path(temp).c_str(), file.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    ::_unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace quillora
