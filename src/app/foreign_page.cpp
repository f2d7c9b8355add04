/*
 * Sorts each address a window commits into service, program or foreign, and keeps the window's
 * strip and title in step with the result. committed() drives it: page_owner() classifies the
 * address, page_place() names a foreign one, and strip() builds the button that navigates to
 * way_back_. That address and the foreign_ flag carry over from one commit to the next.
 */
#include "app/foreign_page.h"

#include "shell/js_quote.h"
#include "url/url.h"

namespace quillora {

PageOwner page_owner(std::string_view committed, std::string_view service_origin,
                     std::string_view asset_origin) {
  const auto page = url::parse(committed);
  if (!page) return PageOwner::kForeign;
  // An origin that does not parse matches nothing, so the page falls through to the next test and
  // in the end to kForeign.
  if (const auto service = url::parse(service_origin); service && url::same_origin(*page, *service))
    return PageOwner::kService;
  if (const auto assets = url::parse(asset_origin); assets && url::same_origin(*page, *assets))
    return PageOwner::kProgram;
  return PageOwner::kForeign;
}

std::string page_place(std::string_view committed) {
  auto page = url::parse(committed);
  if (!page) return std::string(committed);
  // A blob: address is its creator's: the origin it names.
  if (page->scheme == "blob" && page->has_opaque_path && !page->path.empty()) {
    if (auto inner = url::parse(page->path.front()); inner && !inner->host.empty()) page = inner;
  }
  if (!page->host.empty()) return page->host_port();
  if (page->scheme == "about") return page->href();
  return page->protocol();
}

std::string foreign_strip_text(std::string_view place) {
  return std::string(kForeignStripPrefix) + std::string(place);
}

std::string foreign_title(std::string_view place) { return std::string(place) + " · Quillora"; }

std::string opener_guard_script(std::string_view service_origin) {
  // Compared as text, so `service_origin` must be spelled as location.origin is, without a
  // trailing slash or default port; otherwise the service's own pages lose their opener too.
  return "if (window.opener && location.origin !== " + js_quote(service_origin) +
         ") { window.opener = null; }\n";
}

// Reads options_, not the moved-from parameter; this relies on options_ being declared before
// way_back_.
ForeignPage::ForeignPage(shell::Shell& shell, Options options)
    : shell_(shell), options_(std::move(options)), way_back_(options_.first_way_back) {}

void ForeignPage::committed(std::string_view address) {
  const PageOwner owner = page_owner(address, options_.service_origin, options_.asset_origin);
  if (owner == PageOwner::kService) way_back_ = std::string(address);
  const bool was_foreign = foreign_;
  foreign_ = owner == PageOwner::kForeign;
  auto window = shell_.find_window(options_.label);
  if (foreign_) {
    const std::string place = page_place(address);
    if (window) window->show_page_strip(strip(place));
    if (options_.retitle) options_.retitle(foreign_title(place));
    return;
  }
  // Only leaving a foreign page restores the title; moves between the window's own pages do not
  // touch it.
  if (!was_foreign) return;
  if (window) window->hide_page_strip();
  if (options_.retitle) options_.retitle(std::nullopt);
}

// The object must be owned by a shared_ptr, or the weak pointer is empty and the button does
// nothing.
shell::Strip ForeignPage::strip(std::string_view place) {
  // Weak: the strip lives in the window, which the rule may outlive or not.
  std::weak_ptr<ForeignPage> weak = weak_from_this();
  return {foreign_strip_text(place), std::string(kBackToServiceButton), [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto window = self->shell_.find_window(self->options_.label))
              window->navigate(self->way_back_);
          }};
}

}  // namespace quillora
