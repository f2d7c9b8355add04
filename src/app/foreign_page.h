// What a window says while its page is not the service's: a strip of the
// window itself above the page, "Página externa · <host>", whose button
// leads back to the last address of the service that the window showed;
// a title made of that host, never of the page's own title; and no way for
// a pop-up showing such a page to move the window that opened it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora {

inline constexpr std::string_view kForeignStripPrefix = "Página externa · ";
inline constexpr std::string_view kBackToServiceButton = "Volver al servicio";

// Whose is a document that a window's top-level frame committed.
enum class PageOwner {
  kService,  // the service origin's (scheme, host and port)
  kProgram,  // the local asset origin's: the start page, the error page
  kForeign,  // anyone else's, an address without a host among them
};

PageOwner page_owner(std::string_view committed, std::string_view service_origin,
                     std::string_view asset_origin);

// How a foreign page is named to the user: its host in ASCII with its port
// when it has one ("evil.example", "svc.example:8444"); for an address
// without a host, its scheme ("data:"), or the whole of an about: address.
std::string page_place(std::string_view committed);

// "Página externa · <place>".
std::string foreign_strip_text(std::string_view place);
// "<place> · Quillora".
std::string foreign_title(std::string_view place);

// A script for every top-level document: a document that is not at the
// service origin and has an opener cuts that link before any script of its
// own runs, so that it can neither navigate nor script the window that
// opened it.
std::string opener_guard_script(std::string_view service_origin);

// One window's rule. UI thread only.
class ForeignPage : public std::enable_shared_from_this<ForeignPage> {
 public:
  struct Options {
    std::string label;  // the window's
    std::string service_origin;
    std::string asset_origin;
    // Where "Volver al servicio" leads before the window showed any page of
    // the service.
    std::string first_way_back;
    // Sets the window's title while it shows a foreign page (the title
    // given), and once it shows its own again (nullopt).
    std::function<void(std::optional<std::string> foreign_title)> retitle;
  };

  ForeignPage(shell::Shell& shell, Options options);

  // The window's top-level document committed with `address`.
  void committed(std::string_view address);
  bool foreign() const { return foreign_; }
  // Where "Volver al servicio" leads now.
  const std::string& way_back() const { return way_back_; }

 private:
  shell::Strip strip(std::string_view place);

  shell::Shell& shell_;
  Options options_;
  std::string way_back_;
  bool foreign_ = false;
};

}  // namespace quillora
