#include "app/top_document.h"

#include "app/service_document.h"

namespace quillora {

TopDocument::TopDocument(std::string_view service_origin, MonotonicClock now)
    : now_(std::move(now)), service_origin_(service_origin) {}

void TopDocument::committed(std::string_view address) {
  service_ = is_service_document(service_origin_, std::string(address));
  unasked_spent_ = false;
}

bool TopDocument::pass_hand_over(bool user_gesture) {
  if (user_gesture) {
    const auto now = now_();
    if (gesture_spent_at_ && now - *gesture_spent_at_ < kGestureHandOverSpan) return false;
    gesture_spent_at_ = now;
    return true;
  }
  if (!service_ || unasked_spent_) return false;
  unasked_spent_ = true;
  return true;
}

}  // namespace quillora
