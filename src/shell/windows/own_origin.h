// The program's own origin (the local asset origin) in one web view. The
// runtime would let any page navigate a window or a frame there, where the
// other back end's engine refuses it; so only the navigations the back end
// started itself reach it, and its pages are served only to a top document
// that is one of them. Free of platform headers, so it is checked on every
// platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell::windows {

// What kind of top-level navigation starts, where the runtime tells it.
enum class NavigationKind { kNewDocument, kReload, kBackOrForward };

class OwnOrigin {
 public:
  // `origin`: scheme://host of the program's pages; empty: the view has none.
  explicit OwnOrigin(std::string origin);

  // Whether `address` is on the program's origin.
  bool holds(std::string_view address) const;
  // The back end itself is about to navigate the top document to `address`.
  void program_navigates(std::string_view address);
  // A top-level navigation to `address` starts: whether it may go on as far
  // as the program's origin goes. Anything else may; the origin is reached
  // by the program's own navigation only (used up here), never by a
  // redirect, and again by a reload or a step through the view's history,
  // whose entries there were all the program's.
  bool may_start(std::string_view address, NavigationKind kind, bool redirected);
  // A top-level navigation was let proceed; it replaces any before it.
  void proceeds(std::uint64_t id, std::string_view address);
  // The top document of navigation `id` committed at `address`.
  void committed(std::uint64_t id, std::string_view address, bool error_page);
  // Navigation `id` ended (committed or not).
  void completed(std::uint64_t id);
  // Whether a request for the program's origin comes while the top document
  // is one of the program's pages, committed or on its way there (its
  // resources may be asked for before the commit is reported).
  bool top_document_is_own() const { return own_committed_ || own_pending_.has_value(); }

 private:
  static constexpr std::size_t kKept = 8;  // program navigations not yet started
  std::string origin_;
  std::deque<std::string> expected_;
  std::optional<std::uint64_t> own_pending_;
  bool own_committed_ = false;
};

}  // namespace quillora::shell::windows
