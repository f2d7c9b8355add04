#include "app/error_page.h"

#include <algorithm>

#include "shell/js_quote.h"

namespace quillora {

std::chrono::seconds retry_delay(unsigned retries) {
  if (retries >= 4) return kLongestRetryDelay;  // 2 s doubled four times is past it
  return std::min(kFirstRetryDelay * (1 << retries), kLongestRetryDelay);
}

bool shows_error_page(std::string_view url, shell::LoadFailure why,
                      std::string_view service_origin) {
  if (why != shell::LoadFailure::kNetwork && why != shell::LoadFailure::kCertificate) return false;
  const auto page = url::parse(url);
  const auto service = url::parse(service_origin);
  return page && service && url::same_origin(*page, *service);
}

std::string error_page_address(std::string_view asset_origin, std::string_view failed_url,
                               std::string_view key) {
  return std::string(asset_origin) + std::string(kErrorPagePath) +
         "?u=" + url::percent_encode(failed_url) + "&k=" + url::percent_encode(key);
}

bool is_error_page(const url::Url& page, const url::Url& asset_origin) {
  return url::same_origin(page, asset_origin) && page.pathname() == kErrorPagePath;
}

std::optional<std::string> error_page_failed_address(std::string_view page_url,
                                                     std::string_view asset_origin,
                                                     std::string_view key) {
  const auto page = url::parse(page_url);
  const auto asset = url::parse(asset_origin);
  if (!page || !asset || !is_error_page(*page, *asset) || !page->query) return std::nullopt;
  std::optional<std::string> failed;
  std::optional<std::string> marked;
  // Each key once: a repeated one makes the address no page of ours.
  for (auto& [name, value] : url::parse_form_urlencoded(*page->query)) {
    std::optional<std::string>* slot = name == "u" ? &failed : name == "k" ? &marked : nullptr;
    if (!slot) continue;
    if (*slot) return std::nullopt;
    *slot = std::move(value);
  }
  if (!failed || failed->empty() || marked != key) return std::nullopt;
  return failed;
}

ErrorPages::ErrorPages(shell::Shell& shell, std::string service_origin, std::string asset_origin,
                       std::string key)
    : shell_(shell),
      service_origin_(std::move(service_origin)),
      asset_origin_(std::move(asset_origin)),
      key_(std::move(key)) {}

void ErrorPages::attach(shell::WindowSpec& spec) {
  windows_.erase(spec.label);  // a window of a label closed before
  auto self = shared_from_this();
  spec.load_failed = [self, label = spec.label](std::string_view url, shell::LoadFailure why) {
    return self->load_failed(label, url, why);
  };
  // After what the window's other hooks do with a new document.
  spec.document_committed = [self, label = spec.label,
                             earlier = std::move(spec.document_committed)](std::string_view url) {
    if (earlier) earlier(url);
    self->committed(label, url);
  };
}

bool ErrorPages::load_failed(const std::string& label, std::string_view url,
                             shell::LoadFailure why) {
  if (!shows_error_page(url, why, service_origin_)) return false;
  Window& w = windows_[label];
  if (w.retrying && w.failed_url == url) {
    // A retry failed: the error page is still there, or on its way.
    schedule(label, w);
    return true;
  }
  start(w, std::string(url));
  // Not from within the engine's report of the failure.
  shell_.post([this, self = shared_from_this(), label,
               address = error_page_address(asset_origin_, url, key_)] {
    if (auto window = shell_.find_window(label)) window->navigate(address);
  });
  schedule(label, w);
  return true;
}

void ErrorPages::committed(const std::string& label, std::string_view url) {
  const auto failed = error_page_failed_address(url, asset_origin_, key_);
  if (!failed) {
    // A page came (or an error page the program did not put up, which
    // retries nothing): nothing is retried any more, and nothing of the
    // window is kept (conversation windows come and go all day).
    windows_.erase(label);
    return;
  }
  Window& w = windows_[label];
  w.showing = true;
  if (w.retrying && w.failed_url == *failed) return;  // the page of the latest failure
  // Back at an error page (history, a reloaded web process): it retries too,
  // but only an address of the service.
  if (!shows_error_page(*failed, shell::LoadFailure::kNetwork, service_origin_)) {
    w.retrying = false;
    w.generation = ++last_generation_;
    return;
  }
  start(w, *failed);
  schedule(label, w);
}

void ErrorPages::retry_now() {
  for (auto& [label, w] : windows_) {
    if (!w.retrying) continue;
    w.retries = 0;
    retry(label, w);
    schedule(label, w);
  }
}

void ErrorPages::start(Window& w, std::string failed_url) {
  w.failed_url = std::move(failed_url);
  w.retries = 0;
  w.retrying = true;
}

void ErrorPages::schedule(const std::string& label, Window& w) {
  const std::uint64_t generation = w.generation = ++last_generation_;
  std::weak_ptr<ErrorPages> weak = shared_from_this();
  shell_.post_after(retry_delay(w.retries), [weak, label, generation] {
    if (auto self = weak.lock()) self->fire(label, generation);
  });
}

void ErrorPages::fire(const std::string& label, std::uint64_t generation) {
  const auto found = windows_.find(label);
  if (found == windows_.end()) return;
  Window& w = found->second;
  if (w.generation != generation || !w.retrying) return;
  if (!shell_.find_window(label)) {
    windows_.erase(found);  // closed
    return;
  }
  retry(label, w);
  if (w.retries < 32) ++w.retries;
  // Should the retry never report back, the next one still comes.
  schedule(label, w);
}

void ErrorPages::retry(const std::string& label, Window& w) {
  if (!w.showing) return;  // the error page is still on its way
  auto window = shell_.find_window(label);
  if (!window) return;
  // In place of the error page: it leaves nothing in the window's history.
  window->evaluate_script("location.replace(" + js_quote(w.failed_url) + ")");
}

}  // namespace quillora
