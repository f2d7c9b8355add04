#include "app/downloads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "app/service_document.h"
#include "shell/js_quote.h"
#include "shell/page_globals.h"
#include "url/code_points.h"
#include "url/percent_encoding.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// U+FFFD for every ill-formed sequence of `bytes`.
std::string well_formed_utf8(std::string_view bytes) {
  return url::detail::encode_utf8(url::detail::decode_utf8(bytes));
}

fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_from_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A name that is no file of its own inside the folder.
bool names_no_file(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// The proposed destination's file name, when it is a usable text.
std::optional<std::string> usable_name(const fs::path& destination) {
  try {
    std::string name = utf8_from_path(destination.filename());
    if (well_formed_utf8(name) != name) return std::nullopt;
    name = plain_file_name(name);
    if (names_no_file(name)) return std::nullopt;
    return name;
  } catch (...) {  // a name that has no UTF-8 form
    return std::nullopt;
  }
}

// The longest start of `text` of at most `max` bytes that ends between two
// characters of well-formed UTF-8.
std::string_view cut_to_bytes(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string file_name_from_url(const url::Url& address) {
  if (address.has_opaque_path || address.path.empty()) return std::string(kDefaultDownloadName);
  const std::string& segment = address.path.back();
  if (segment.empty()) return std::string(kDefaultDownloadName);
  std::string name = plain_file_name(url::detail::percent_decode(segment));
  if (names_no_file(name)) return std::string(kDefaultDownloadName);
  return name;
}

std::string plain_file_name(std::string_view name) {
  std::u32string characters = url::detail::decode_utf8(name);
  for (char32_t& c : characters) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    if (control || c == '/' || c == '\\' || c == ':') c = '_';
  }
  // A hidden file is one the user does not see arrive, and in a Downloads
  // folder that is the home folder it could be a shell's start-up file.
  characters.erase(0, characters.find_first_not_of(U'.'));
  return url::detail::encode_utf8(characters);
}

std::string file_name_from_url(std::string_view address) {
  const auto parsed = url::parse(address);
  return parsed ? file_name_from_url(*parsed) : std::string(kDefaultDownloadName);
}

FileNameParts split_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered_file_name(const FileNameParts& parts, std::uint64_t n) {
  const std::string number = n == 0 ? std::string() : " (" + std::to_string(n) + ")";
  const std::string extension = parts.extension ? "." + *parts.extension : std::string();
  const std::size_t room = kMaxFileNameBytes - number.size();
  if (extension.size() >= room) {
    // An extension that leaves no room is no extension worth keeping.
    return std::string(cut_to_bytes(parts.stem + extension, room)) + number;
  }
  return std::string(cut_to_bytes(parts.stem, room - extension.size())) + number + extension;
}

bool something_exists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return !error && status.type() != fs::file_type::not_found;
}

fs::path choose_download_path(const fs::path& folder, std::string_view name,
                              const std::function<bool(const fs::path&)>& taken) {
  const FileNameParts parts = split_file_name(name);
  fs::path candidate = folder / path_from_utf8(numbered_file_name(parts, 0));
  if (!taken(candidate)) return candidate;
  // A folder cannot hold endless files, so a free number always comes.
  for (std::uint64_t n = 1;; ++n) {
    candidate = folder / path_from_utf8(numbered_file_name(parts, n));
    if (!taken(candidate)) return candidate;
  }
}

std::string download_name(const fs::path& proposed, std::string_view url) {
  return usable_name(proposed).value_or(file_name_from_url(url));
}

fs::path choose_download_destination(const fs::path& folder, const fs::path& proposed,
                                     std::string_view url,
                                     const std::function<bool(const fs::path&)>& taken) {
  return choose_download_path(folder, download_name(proposed, url), taken);
}

std::shared_ptr<DownloadReservations> process_download_reservations() {
  static const auto reservations = std::make_shared<DownloadReservations>();
  return reservations;
}

DownloadReservations::Hold::Hold(std::shared_ptr<DownloadReservations> owner, fs::path path)
    : owner_(std::move(owner)), path_(std::move(path)) {}

DownloadReservations::Hold::Hold(Hold&& other) noexcept
    : owner_(std::move(other.owner_)), path_(std::move(other.path_)) {
  other.owner_.reset();
}

DownloadReservations::Hold& DownloadReservations::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = std::move(other.owner_);
    path_ = std::move(other.path_);
    other.owner_.reset();
  }
  return *this;
}

DownloadReservations::Hold::~Hold() { release(); }

void DownloadReservations::Hold::release() {
  if (!owner_) return;
  {
    std::lock_guard lock(owner_->mutex_);
    if (auto it = owner_->paths_.find(path_); it != owner_->paths_.end()) owner_->paths_.erase(it);
  }
  owner_.reset();
}

bool DownloadReservations::reserved(const fs::path& path) const {
  std::lock_guard lock(mutex_);
  return paths_.contains(path);
}

DownloadReservations::Hold DownloadReservations::reserve(fs::path path) {
  {
    std::lock_guard lock(mutex_);
    paths_.insert(path);
  }
  return Hold(shared_from_this(), std::move(path));
}

void PendingDownloads::add(std::string url_text, std::string shown_name,
                           DownloadReservations::Hold hold) {
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(url_text), std::move(shown_name), std::move(hold)});
}

void PendingDownloads::add_told(std::string url_text) {
  std::lock_guard lock(mutex_);
  told_.push_back(std::move(url_text));
}

bool PendingDownloads::take_told(std::string_view url_text) {
  std::lock_guard lock(mutex_);
  const auto it = std::find(told_.begin(), told_.end(), url_text);
  if (it == told_.end()) return false;
  told_.erase(it);
  return true;
}

std::optional<std::string> PendingDownloads::take(std::string_view url_text) {
  Entry taken;  // released after the lock, with its reservation
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.url_text == url_text; });
    if (it == entries_.end()) return std::nullopt;
    taken = std::move(*it);
    entries_.erase(it);
  }
  return std::move(taken.shown_name);
}

void show_toast(shell::Window& window, std::string_view text, int ms) {
  window.evaluate_script(page_globals::call_if_defined(page_globals::kToast,
                                                       js_quote(text) + ", " + std::to_string(ms)));
}

namespace {

// "{}" in `pattern` filled with `name`.
std::string fill(std::string_view pattern, std::string_view name) {
  std::string text(pattern);
  if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The address as the URL parser writes it; the text itself when it does not parse.
std::string url_text(std::string_view address) {
  const auto parsed = url::parse(address);
  return parsed ? parsed->href() : std::string(address);
}

}  // namespace

namespace {

// How one window's downloads are told. Texts about a download go into the
// window's page only while that page is the service's document: any other
// page could define the toast function and learn which files the user
// fetches and which names are taken in the Downloads folder.
class DownloadNotices {
 public:
  DownloadNotices(shell::Shell& shell, std::function<std::shared_ptr<shell::Window>()> window,
                  std::string service_origin)
      : shell_(shell), window_(std::move(window)), service_origin_(std::move(service_origin)) {}

  bool service_document() const {
    const auto window = window_();
    return window && !service_origin_.empty() && shows_service_document(*window, service_origin_);
  }
  // The start of a download: only the service's page is told.
  void started(std::string_view text) const {
    if (auto window = window_(); window && service_document()) {
      show_toast(*window, text, kDownloadStartedMs);
    }
  }
  // How a download ended: the service's page, or else a native notification.
  // A success while no window of the program is focused is left to the
  // "Descarga completada" notification, which says it with its buttons.
  void ended(std::string_view text, bool succeeded) const {
    if (auto window = window_(); window && service_document()) {
      show_toast(*window, text, kDownloadEndedMs);
      return;
    }
    if (succeeded && !any_window_focused()) return;
    notify_natively(text);
  }
  // A refused download: the window's own notice, which no page can read.
  void blocked(std::string_view text) const {
    if (auto window = window_(); window && window->show_notice(text)) return;
    notify_natively(text);
  }

 private:
  bool any_window_focused() const {
    for (const auto& window : shell_.windows())
      if (window->focused() == true) return true;
    return false;
  }
  // Each notice its own notification: none replaces another's.
  void notify_natively(std::string_view text) const {
    static std::atomic<std::uint64_t> sent{0};
    shell::Notification notice;
    notice.tag = "download-notice-" + std::to_string(++sent);
    notice.title = std::string(text);
    shell_.notify(notice);
  }

  shell::Shell& shell_;
  std::function<std::shared_ptr<shell::Window>()> window_;
  std::string service_origin_;
};

}  // namespace

shell::DownloadHook make_download_hook(shell::Shell& shell,
                                       std::function<std::shared_ptr<shell::Window>()> this_window,
                                       std::shared_ptr<PendingDownloads> pending,
                                       std::shared_ptr<DownloadReservations> reservations,
                                       std::string service_origin) {
  auto notices = std::make_shared<const DownloadNotices>(shell, std::move(this_window),
                                                         std::move(service_origin));
  shell::DownloadHook hook;
  hook.requested = [&shell, pending, reservations, notices](
                       std::string_view address, fs::path& destination, bool user_gesture) {
    const std::string name = download_name(destination, address);
    if (decide_download(user_gesture, notices->service_document()) == DownloadDecision::kBlock) {
      pending->add_told(url_text(address));  // its end says nothing more
      notices->blocked(fill("Descarga bloqueada porque no la pediste tú: {}", name));
      return false;
    }
    const auto folder = shell.downloads_dir();
    if (!folder) {
      pending->add(url_text(address), name);  // cancelled: its end tells the failure
      return false;
    }
    const fs::path chosen = choose_download_path(*folder, name, [&](const fs::path& path) {
      return reservations->reserved(path) || something_exists(path);
    });
    const std::string shown = utf8_from_path(chosen.filename());
    pending->add(url_text(address), shown, reservations->reserve(chosen));
    destination = chosen;
    notices->started(fill("Descargando {}…", shown));
    return true;
  };
  hook.finished = [pending, notices](std::string_view address, const std::optional<fs::path>&,
                                     bool succeeded) {
    const std::string text = url_text(address);
    if (pending->take_told(text)) return;
    std::optional<std::string> name = pending->take(text);
    if (!name) name = file_name_from_url(address);
    notices->ended(
        fill(succeeded ? "Listo: {} se guardó en Descargas" : "No se pudo descargar {}", *name),
        succeeded);
  };
  return hook;
}

shell::DownloadHook make_popup_download_hook(shell::Shell& shell,
                                             std::shared_ptr<DownloadReservations> reservations) {
  // A pop-up is never the service's document, and no page of it is told:
  // its downloads go ahead when the user asked, and are told natively.
  return make_download_hook(
      shell, [] { return std::shared_ptr<shell::Window>(); }, std::make_shared<PendingDownloads>(),
      std::move(reservations), std::string());
}

}  // namespace quillora
