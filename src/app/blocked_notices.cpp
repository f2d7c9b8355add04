/*
 * Words the notices of refused downloads and paces them. A refusal either yields a notice at once
 * or is folded into a count, and the first folded one also returns a wait after which the caller
 * must call flush().
 */
#include "app/blocked_notices.h"

#include "app/unicode_text.h"

namespace quillora {

std::string quoted_notice_name(std::string_view name) {
  return "\u00AB" + shorten_in_middle(name, kNoticeNameChars, kNoticeNameTailChars) + "\u00BB";
}

std::string blocked_notice_text(std::string_view name, std::size_t others) {
  std::string text = "Descarga bloqueada porque no la pediste tú: " + quoted_notice_name(name);
  if (others > 0) text += " (y " + std::to_string(others) + " más)";
  return text;
}

BlockedNotices::Step BlockedNotices::refused(std::string_view name) {
  const auto now = now_();
  if (!flush_waiting_ && (!last_shown_ || now - *last_shown_ >= kBlockedNoticeGap)) {
    last_shown_ = now;
    return {blocked_notice_text(name, 0), std::nullopt};
  }
  ++folded_;
  folded_name_ = std::string(name);
  if (flush_waiting_) return {};
  flush_waiting_ = true;
  // last_shown_ is set here, since without it the first branch returns. A refusal 2 s after the
  // last notice waits 3000 ms; rounding up keeps the flush from coming before the gap ends.
  const auto left = *last_shown_ + kBlockedNoticeGap - now;
  return {std::nullopt, std::chrono::ceil<std::chrono::milliseconds>(left)};
}

std::optional<std::string> BlockedNotices::flush() {
  flush_waiting_ = false;
  if (folded_ == 0) return std::nullopt;
  // The latest refusal is named, so it is left out of the count: three folded give "(y 2 más)".
  std::string text = blocked_notice_text(folded_name_, folded_ - 1);
  folded_ = 0;
  folded_name_.clear();
  // The folded notice starts a new gap of its own.
  last_shown_ = now_();
  return text;
}

}  // namespace quillora
