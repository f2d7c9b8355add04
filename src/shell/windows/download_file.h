// The file a download is saved to, made before the web view writes it. The
// runtime overwrites whatever is at the path it is given, so the name is
// taken by creating the file exclusively: of two downloads of one name, at
// the same time in this process or another, each gets a file of its own.
// Free of platform headers, so it is checked on every platform.
#pragma once

#include <filesystem>
#include <optional>

namespace quillora::shell::windows {

class DownloadFile {
 public:
  // Creates `wanted` (empty) when nothing is there, else the first free
  // numbered name beside it ("name (1).ext" on). nullopt when no file can be
  // made there (no folder, no right to write).
  static std::optional<DownloadFile> reserve(const std::filesystem::path& wanted);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&& other) noexcept;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // A reservation neither kept nor cancelled is cancelled.
  ~DownloadFile();

  const std::filesystem::path& path() const { return path_; }
  // The download finished into the file: it stays.
  void keep();
  // The download ended without its file: the reserved name is freed.
  void cancel();

 private:
  explicit DownloadFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
  bool settled_ = false;
};

}  // namespace quillora::shell::windows
