// The page a window shows instead of the engine's when a page of the service
// cannot be reached, and its retries: which failures show it, how long each
// retry waits, and retrying at once when the network comes back or the
// machine wakes. Once a retry loads, the window is back on the address that
// failed, with nothing left of the error page in its history.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "url/url.h"

namespace quillora {

// The error page, an embedded asset; the failed address is its query key "u".
// Its key "k" tells the error pages that the program put up itself from one
// that a page may have loaded: a secret of the run, which no page can read
// (the local origin is closed to other origins). The asset server writes it
// in place of kErrorPageKeyToken, so that the page's own button too retries
// only for the program's own error pages.
inline constexpr std::string_view kErrorPagePath = "/offline.html";
inline constexpr std::string_view kErrorPageKeyToken = "__QUILLORA_ERROR_PAGE_KEY__";
inline constexpr std::chrono::seconds kFirstRetryDelay{2};
inline constexpr std::chrono::seconds kLongestRetryDelay{30};

// The wait before retry `retries` (0 for the first): 2 s, doubled each
// time, at most 30 s.
std::chrono::seconds retry_delay(unsigned retries);

// True when the failed load of `url` gets the error page: a page of the
// service origin (scheme, host and port) that nothing answered or whose
// certificate was refused. A status the service answered is its own page
// and no failure; any other site keeps the engine's behaviour.
bool shows_error_page(std::string_view url, shell::LoadFailure why,
                      std::string_view service_origin);

// The error page's address at the local asset origin, for `failed_url`,
// marked with `key`.
std::string error_page_address(std::string_view asset_origin, std::string_view failed_url,
                               std::string_view key);

// True when `page` is the error page of the local asset origin, whatever its query.
bool is_error_page(const url::Url& page, const url::Url& asset_origin);

// The address that the error page at `page_url` stands for; nullopt when
// `page_url` is no error page, names no address or is not marked with `key`
// (not one the program put up).
std::optional<std::string> error_page_failed_address(std::string_view page_url,
                                                     std::string_view asset_origin,
                                                     std::string_view key);

// The error pages of every window and their retries. UI thread only.
class ErrorPages : public std::enable_shared_from_this<ErrorPages> {
 public:
  ErrorPages(shell::Shell& shell, std::string service_origin, std::string asset_origin,
             std::string key);

  // Gives a window about to be created (labelled spec.label) the hooks that
  // show the error page and retry; the window starts with no failure.
  void attach(shell::WindowSpec& spec);
  // The network came back or the machine woke: every window on the error
  // page tries again now, and its delays start over.
  void retry_now();

 private:
  struct Window {
    std::string failed_url;
    unsigned retries = 0;          // retries made since the first failure
    std::uint64_t generation = 0;  // a scheduled retry runs only if it is still the latest
    bool retrying = false;         // the window stands for `failed_url` until a page commits
    bool showing = false;          // the error page is the window's committed document
  };

  bool load_failed(const std::string& label, std::string_view url, shell::LoadFailure why);
  void committed(const std::string& label, std::string_view url);
  void start(Window& w, std::string failed_url);
  void schedule(const std::string& label, Window& w);
  void fire(const std::string& label, std::uint64_t generation);
  void retry(const std::string& label, Window& w);

  shell::Shell& shell_;
  std::string service_origin_;
  std::string asset_origin_;
  std::string key_;
  std::map<std::string, Window, std::less<>> windows_;  // windows that failed since their last page
  // Shared by all windows, so that a retry scheduled for a window's earlier
  // entry never matches a later one of the same label.
  std::uint64_t last_generation_ = 0;
};

}  // namespace quillora
