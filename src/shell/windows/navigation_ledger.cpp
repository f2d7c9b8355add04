#include "shell/windows/navigation_ledger.h"

namespace quillora::shell::windows {

void NavigationLedger::started(std::uint64_t id, bool proceeds) {
  if (proceeds) {
    proceeding_.insert(id);
    pending_ = id;
    return;
  }
  // Refused at its start or at a redirect: the old document stays.
  proceeding_.erase(id);
  if (pending_ == id) pending_.reset();
}

void NavigationLedger::content_loading(std::uint64_t id, bool is_error_page) {
  error_page_ = is_error_page;
  if (pending_ == id) pending_.reset();
}

bool NavigationLedger::completed(std::uint64_t id) {
  // Ended without a commit (aborted, cancelled, replaced): the old
  // document, or the error page that did commit, stays.
  if (pending_ == id) pending_.reset();
  return proceeding_.erase(id) > 0;
}

}  // namespace quillora::shell::windows
