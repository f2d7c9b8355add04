#include "app/top_document.h"

#include "app/service_document.h"

namespace quillora {

TopDocument::TopDocument(std::string_view service_origin) : service_origin_(service_origin) {}

void TopDocument::committed(std::string_view address) {
  service_ = is_service_document(service_origin_, std::string(address));
  unasked_spent_ = false;
}

bool TopDocument::pass_hand_over(bool user_gesture) {
  if (user_gesture) return true;
  if (!service_ || unasked_spent_) return false;
  unasked_spent_ = true;
  return true;
}

}  // namespace quillora
