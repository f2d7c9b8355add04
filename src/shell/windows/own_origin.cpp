/*
 * Lets a top-level navigation reach the program's origin only when its address was announced
 * beforehand, and tracks whether the top document belongs there. An address goes through
 * program_navigates, then may_start, which consumes it; proceeds, committed and completed then
 * follow the navigation by its id.
 */
#include "shell/windows/own_origin.h"

#include <algorithm>
#include <utility>

#include "shell/guarded_script.h"
#include "url/url.h"

namespace quillora::shell::windows {
namespace {

// The address as the runtime reports it back: parsed and serialised again.
std::string normalized(std::string_view address) {
  const auto parsed = url::parse(address);
  return parsed ? parsed->href() : std::string(address);
}

}  // namespace

OwnOrigin::OwnOrigin(std::string origin) : origin_(std::move(origin)) {}

bool OwnOrigin::holds(std::string_view address) const {
  if (origin_.empty()) return false;
  const auto origin = document_origin(address);
  return origin && *origin == origin_;
}

void OwnOrigin::program_navigates(std::string_view address) {
  if (!holds(address)) return;
  // Both sides of the later comparison are normalized, so a different spelling of one address
  // still matches.
  expected_.push_back(normalized(address));
  // A navigation replaced before it started never reports: the oldest go.
  while (expected_.size() > kKept) expected_.pop_front();
}

bool OwnOrigin::may_start(std::string_view address, NavigationKind kind, bool redirected) {
  if (!holds(address)) return true;
  if (redirected) return false;
  if (kind != NavigationKind::kNewDocument) return true;
  const auto it = std::find(expected_.begin(), expected_.end(), normalized(address));
  if (it == expected_.end()) return false;
  // One announcement pays for one start: an address announced twice may start twice.
  expected_.erase(it);
  return true;
}

void OwnOrigin::proceeds(std::uint64_t id, std::string_view address) {
  // Cleared even when the new navigation goes elsewhere, since it replaces the pending one.
  own_pending_.reset();
  if (holds(address)) own_pending_ = id;
}

void OwnOrigin::committed(std::uint64_t id, std::string_view address, bool error_page) {
  own_committed_ = !error_page && holds(address);
  if (own_pending_ == id) own_pending_.reset();
}

void OwnOrigin::completed(std::uint64_t id) {
  if (own_pending_ == id) own_pending_.reset();
}

}  // namespace quillora::shell::windows
