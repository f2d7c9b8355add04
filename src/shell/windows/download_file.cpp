/*
 * Takes a download's name by creating an empty file, and deletes that file again unless it is
 * kept. reserve tries numbered names until an exclusive create succeeds; the object it returns
 * then owns the file, with settled_ deciding whether cancel, and so the destructor, still has
 * something to remove.
 */
#include "shell/windows/download_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "shell/file_names.h"

namespace quillora::shell::windows {
namespace {

constexpr std::uint64_t kMaxNumber = 1'000'000;

std::string utf8_of(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path path_of_utf8(const std::string& text) {
  return std::u8string(text.begin(), text.end());
}

enum class Made { kMade, kTaken, kFailed };

// The exclusive flag makes the check for an existing name and the creation one step, so two racing
// callers cannot both get kMade. Only EEXIST counts as taken; a missing folder, for instance, is
// kFailed and stops the search.
Made create_exclusively(const std::filesystem::path& path) {
#ifdef _WIN32
  const int fd =
      ::_wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd >= 0) return ::_close(fd) == 0 ? Made::kMade : Made::kFailed;
#else
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return ::close(fd) == 0 ? Made::kMade : Made::kFailed;
#endif
  return errno == EEXIST ? Made::kTaken : Made::kFailed;
}

}  // namespace

std::optional<DownloadFile> DownloadFile::reserve(const std::filesystem::path& wanted) {
  const auto parts = split_file_name(utf8_of(wanted.filename()));
  // Numbering goes on past a crowded folder; any other failure ends it.
  for (std::uint64_t n = 0; n < kMaxNumber; ++n) {
    auto path = wanted.parent_path() / path_of_utf8(numbered_file_name(parts, n));
    switch (create_exclusively(path)) {
      case Made::kMade:
        return DownloadFile(std::move(path));
      case Made::kTaken:
        continue;
      case Made::kFailed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : path_(std::move(other.path_)), settled_(other.settled_) {
  // The file now belongs to the new object; unsettled, the moved-from one would delete it when
  // destroyed.
  other.settled_ = true;
}

DownloadFile& DownloadFile::operator=(DownloadFile&& other) noexcept {
  if (this != &other) {
    // An unsettled file held so far is removed before its path is overwritten and lost.
    cancel();
    path_ = std::move(other.path_);
    settled_ = other.settled_;
    other.settled_ = true;
  }
  return *this;
}

DownloadFile::~DownloadFile() { cancel(); }

void DownloadFile::keep() { settled_ = true; }

void DownloadFile::cancel() {
  if (settled_) return;
  settled_ = true;
  std::error_code ignored;
  // The error_code overload does not throw on a failed removal, which matters because the
  // destructor comes through here.
  std::filesystem::remove(path_, ignored);
}

}  // namespace quillora::shell::windows
