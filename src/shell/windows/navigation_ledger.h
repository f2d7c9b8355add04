// One web view's account of its top-level navigations: which ones the back
// end let proceed (only their failures are reported to the rules), and
// whether the top document is pending, from the start of a navigation until
// its document commits. While pending, the view's old document still runs
// but a script or message sent now would reach the next one: evaluations
// are refused and messages dropped. The runtime's own error page is no
// commit of ours: after it, the view stays untrusted until a real one.
// Free of platform headers, so it is checked on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace quillora::shell::windows {

class NavigationLedger {
 public:
  // NavigationStarting of the top frame, raised again with the same id for
  // each redirect; `proceeds` is the back end's answer to it.
  void started(std::uint64_t id, bool proceeds);
  // ContentLoading: the document of navigation `id` commits.
  void content_loading(std::uint64_t id, bool is_error_page);
  // NavigationCompleted: true when a failure of `id` may be reported (the
  // back end let it proceed); the navigation leaves the ledger.
  bool completed(std::uint64_t id);

  // A navigation let proceed has not committed its document yet, or the
  // view shows the runtime's error page.
  bool pending() const { return pending_.has_value() || error_page_; }

 private:
  std::set<std::uint64_t> proceeding_;
  std::optional<std::uint64_t> pending_;  // the latest navigation let proceed, until it commits
  bool error_page_ = false;
};

}  // namespace quillora::shell::windows
