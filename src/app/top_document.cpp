#include "app/top_document.h"

#include <string>

namespace quillora {

TopDocument::TopDocument(std::string_view service_origin)
    : service_origin_(RemotePattern::parse(std::string(service_origin) + "/*")) {}

void TopDocument::committed(std::string_view address) {
  service_ = service_origin_ && service_origin_->matches(address);
  unasked_spent_ = false;
}

bool TopDocument::pass_hand_over(bool user_gesture) {
  if (user_gesture) return true;
  if (!service_ || unasked_spent_) return false;
  unasked_spent_ = true;
  return true;
}

}  // namespace quillora
