#include "app/downloads.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "app/blocked_notices.h"
#include "app/service_document.h"
#include "app/user_presence.h"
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

}  // namespace

std::string file_name_from_url(const url::Url& address) {
  if (address.has_opaque_path || address.path.empty()) return std::string(kDefaultDownloadName);
  const std::string& segment = address.path.back();
  if (segment.empty()) return std::string(kDefaultDownloadName);
  std::string name = plain_file_name(url::detail::percent_decode(segment));
  if (names_no_file(name)) return std::string(kDefaultDownloadName);
  return name;
}

namespace {

// Characters that would let a name hide or fake what it is: the controls,
// the format characters (a right-to-left override turns "factura\u202Efdp.exe"
// into "facturaexe.pdf" on screen), the line and paragraph separators, the
// path separators, and what Windows refuses in a name.
bool unfit_in_name(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x2028 || c == 0x2029) return true;
  if (std::u32string_view(U"/\\:<>\"|?*").find(c) != std::u32string_view::npos) return true;
  return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

bool dot_or_space(char32_t c) { return c == U'.' || c == U' '; }

}  // namespace

bool is_reserved_device_name(std::string_view name) {
  // Windows reads the part before the first dot, without trailing spaces,
  // in any case.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$")
    return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view digit = std::string_view(upper).substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\u00B9" ||
         digit == "\u00B2" || digit == "\u00B3";
}

std::string plain_file_name(std::string_view name) {
  std::u32string characters = url::detail::decode_utf8(name);
  for (char32_t& c : characters)
    if (unfit_in_name(c)) c = '_';
  // A hidden file is one the user does not see arrive, and in a Downloads
  // folder that is the home folder it could be a shell's start-up file.
  characters.erase(0, characters.find_first_not_of(U'.'));
  // Windows drops trailing dots and spaces, so "informe.exe." would run there.
  while (!characters.empty() && dot_or_space(characters.back())) characters.pop_back();
  std::string plain = url::detail::encode_utf8(characters);
  if (is_reserved_device_name(plain)) plain.insert(0, "_");
  return plain;
}

std::string file_name_from_url(std::string_view address) {
  const auto parsed = url::parse(address);
  return parsed ? file_name_from_url(*parsed) : std::string(kDefaultDownloadName);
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

}  // namespace

namespace {

// How one window's downloads are told. Texts about a download go into the
// window's page only while that page is the service's document: any other
// page could define the toast function and learn which files the user
// fetches and which names are taken in the Downloads folder.
class DownloadNotices : public std::enable_shared_from_this<DownloadNotices> {
 public:
  DownloadNotices(shell::Shell& shell, std::function<std::shared_ptr<shell::Window>()> window,
                  std::string service_origin, MonotonicClock now)
      : shell_(shell),
        window_(std::move(window)),
        service_origin_(std::move(service_origin)),
        blocked_pace_(std::move(now)),
        blocked_tag_("download-blocked-" + std::to_string(++hooks_made_)) {}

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
    if (succeeded && !user_in_app(shell_)) return;
    notify_natively(text);
  }
  // A download refused: told at the pace of BlockedNotices.
  void blocked(std::string_view name) {
    const auto step = blocked_pace_.refused(name);
    if (step.show) tell_blocked(*step.show);
    if (!step.wait) return;
    // Kept alive until then: a window closed meanwhile still has it told.
    auto self = shared_from_this();
    const auto flush = [self] {
      if (const auto text = self->blocked_pace_.flush()) self->tell_blocked(*text);
    };
    if (!shell_.post_after(*step.wait, flush)) flush();  // late rather than never
  }

 private:
  // The window's own notice, which no page can read; else one notification
  // per window, each replacing the one before.
  void tell_blocked(std::string_view text) const {
    if (auto window = window_(); window && window->show_notice(text)) return;
    notify_natively(blocked_tag_, text);
  }
  // Each such notice its own notification: none replaces another's.
  void notify_natively(std::string_view text) const {
    static std::atomic<std::uint64_t> sent{0};
    notify_natively("download-notice-" + std::to_string(++sent), text);
  }
  // A notification with `tag` replaces the one shown with it.
  void notify_natively(std::string tag, std::string_view text) const {
    shell::Notification notice;
    notice.tag = std::move(tag);
    notice.title = std::string(text);
    shell_.notify(notice);
  }

  static inline std::atomic<std::uint64_t> hooks_made_{0};

  shell::Shell& shell_;
  std::function<std::shared_ptr<shell::Window>()> window_;
  std::string service_origin_;
  BlockedNotices blocked_pace_;
  std::string blocked_tag_;
};

}  // namespace

namespace {

// Same origin as the service, a blob: address by the origin in it.
bool on_service_origin(std::string_view service_origin, std::string_view address) {
  const auto service = url::parse(service_origin);
  auto file = url::parse(address);
  if (file && file->scheme == "blob") file = url::parse(file->pathname());
  return service && file && same_origin(*service, *file);
}

// What one download keeps between its calls.
struct OneDownload {
  std::string url;
  bool allowed = false;
  bool told = false;       // its end needs no word (a refusal already said)
  std::string shown_name;  // the name its notices show until it is saved
  DownloadReservations::Hold hold;
};

}  // namespace

DownloadDecision decide_download(const shell::DownloadStart& start,
                                 std::string_view service_origin) {
  if (start.user_gesture) return DownloadDecision::kSave;
  if (is_service_document(service_origin, start.document_url) &&
      on_service_origin(service_origin, start.url))
    return DownloadDecision::kSave;
  return DownloadDecision::kBlock;
}

shell::DownloadHook make_download_hook(shell::Shell& shell,
                                       std::function<std::shared_ptr<shell::Window>()> this_window,
                                       std::shared_ptr<DownloadReservations> reservations,
                                       std::string service_origin, MonotonicClock now) {
  auto notices = std::make_shared<DownloadNotices>(shell, std::move(this_window), service_origin,
                                                   std::move(now));
  return [&shell, reservations, notices,
          service_origin = std::move(service_origin)](const shell::DownloadStart& start) {
    auto one = std::make_shared<OneDownload>();
    one->url = start.url;
    one->allowed = decide_download(start, service_origin) == DownloadDecision::kSave;
    shell::Download download;
    download.destination = [&shell, reservations, notices, one](fs::path& destination) {
      const std::string name = download_name(destination, one->url);
      if (!one->allowed) {
        one->told = true;
        notices->blocked(name);
        return false;
      }
      one->shown_name = name;
      const auto folder = shell.downloads_dir();
      if (!folder) return false;  // cancelled: its end tells the failure
      const fs::path chosen = choose_download_path(*folder, name, [&](const fs::path& path) {
        return reservations->reserved(path) || something_exists(path);
      });
      one->shown_name = utf8_from_path(chosen.filename());
      one->hold = reservations->reserve(chosen);
      destination = chosen;
      notices->started(fill("Descargando {}…", one->shown_name));
      return true;
    };
    download.finished = [notices, one](const std::optional<fs::path>& saved, bool succeeded) {
      one->hold = {};  // the name is the file's now, or free again
      if (one->told) return;
      one->told = true;
      if (!one->allowed) {
        // Refused before its name was known (it failed first): still said.
        notices->blocked(file_name_from_url(one->url));
        return;
      }
      std::string name = one->shown_name.empty() ? file_name_from_url(one->url) : one->shown_name;
      if (succeeded && saved && !saved->filename().empty())
        name = utf8_from_path(saved->filename());
      notices->ended(
          fill(succeeded ? "Listo: {} se guardó en Descargas" : "No se pudo descargar {}", name),
          succeeded);
    };
    return download;
  };
}

}  // namespace quillora
