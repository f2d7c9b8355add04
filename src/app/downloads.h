// Downloads: where a file is saved (the Downloads folder, under a free name)
// and the notices that tell the page which started it how it went.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/clock.h"
#include "shell/file_names.h"
#include "shell/shell.h"
#include "url/url.h"

namespace quillora {

inline constexpr int kDownloadStartedMs = 2500;
inline constexpr int kDownloadEndedMs = 4000;

// `name` made one plain file name, one that shows what it is on every file
// system it may travel to: ill-formed UTF-8 read as U+FFFD; "/", "\", ":",
// "<", ">", "\"", "|", "?", "*", the control characters (NUL included), the
// invisible format characters (bidi overrides and isolates, zero-width
// characters, U+FEFF, ...) and the line and paragraph separators made "_";
// leading dots dropped (never a hidden file), trailing dots and spaces
// dropped (Windows drops them itself), and a reserved device name given a
// leading "_".
std::string plain_file_name(std::string_view name);

// Whether Windows takes `name` for a device rather than a file: CON, PRN,
// AUX, NUL, COM1-COM9 and LPT1-LPT9 (the digits ¹²³ too), CONIN$ and
// CONOUT$, in any case, alone or before an extension, with trailing spaces.
bool is_reserved_device_name(std::string_view name);

// The name a URL gives its file: the last path segment, percent-decoded and
// made a plain file name; "descarga" when there is none.
std::string file_name_from_url(const url::Url& address);
// The same for an address text; "descarga" when it does not parse.
std::string file_name_from_url(std::string_view address);

// Whether anything (a dangling link included) is at `path`; an error while
// looking counts as nothing.
bool something_exists(const std::filesystem::path& path);

// The path for a download named `name` in `folder`: the name itself when it
// is free, else the first free numbered name from " (1)" on. Numbering goes
// on past 999 rather than reuse a taken path, which the web view would
// overwrite or delete.
std::filesystem::path choose_download_path(
    const std::filesystem::path& folder, std::string_view name,
    const std::function<bool(const std::filesystem::path&)>& taken);

// The name a download is saved under: the proposed destination's file name
// when it is a usable text (made plain), else the URL's name.
std::string download_name(const std::filesystem::path& proposed, std::string_view url);

// Paths promised to downloads that are still running, in every window, so
// that two downloads of one name started together get different names.
class DownloadReservations : public std::enable_shared_from_this<DownloadReservations> {
 public:
  // Keeps one path reserved until it is destroyed.
  class Hold {
   public:
    Hold() = default;
    Hold(std::shared_ptr<DownloadReservations> owner, std::filesystem::path path);
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

   private:
    void release();
    std::shared_ptr<DownloadReservations> owner_;
    std::filesystem::path path_;
  };

  bool reserved(const std::filesystem::path& path) const;
  // For a reservations object owned by a shared_ptr.
  Hold reserve(std::filesystem::path path);

 private:
  mutable std::mutex mutex_;
  std::multiset<std::filesystem::path> paths_;
};

// The one set of reservations of this process: every window's downloads and
// every pop-up's.
std::shared_ptr<DownloadReservations> process_download_reservations();

// Shows `text` as a toast of the page script in `window`'s current page for
// `ms` milliseconds; a page without the page script, or a failed
// evaluation, shows nothing.
void show_toast(shell::Window& window, std::string_view text, int ms);

// Whether a download goes ahead, decided once at its start: when the user
// asked for it (a click or a key led to it), or when the window's document
// at that moment was the service's and the file is the service's own (its
// address, or a blob: address, on the service origin). Whatever commits
// later changes nothing; a frame or script of another origin inside the
// service's page gets no silent download, nor does a data: address.
enum class DownloadDecision { kSave, kBlock };
DownloadDecision decide_download(const shell::DownloadStart& start,
                                 std::string_view service_origin);

// The download hook of one window or pop-up: each download decided at its
// start (decide_download); a refused one is cancelled and the window's own
// notice, or else the window's one native notification of refusals, says
// it was blocked, why, and its name, at the pace of BlockedNotices (on the
// clock `now`). Files go to the Downloads folder under a free name, reserved in
// `reservations` until the download ends; without that folder the download
// fails. Its notices name the file as saved and go into the window's page
// only while that page is the service's document; how it ended is otherwise
// told by a native notification. `this_window` gives null for a pop-up,
// whose page is never told; `service_origin` is empty for a pop-up, which
// is never the service's document.
shell::DownloadHook make_download_hook(shell::Shell& shell,
                                       std::function<std::shared_ptr<shell::Window>()> this_window,
                                       std::shared_ptr<DownloadReservations> reservations,
                                       std::string service_origin,
                                       MonotonicClock now = std::chrono::steady_clock::now);

}  // namespace quillora
