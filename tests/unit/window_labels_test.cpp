/*
 * Checks that ids survive the trip through conversation_label and back, and that
 * conversation_of_label accepts only the exact spelling that conversation_label writes.
 */
#include "app/window_labels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quillora {
namespace {

TEST(WindowLabelsTest, AConversationLabelReadsBackAsItsId) {
  for (const std::uint64_t id :
       {std::uint64_t{1}, std::uint64_t{12}, std::numeric_limits<std::uint64_t>::max()}) {
    const std::string label = conversation_label(id);
    EXPECT_NE(label, kMainLabel);
    EXPECT_EQ(conversation_of_label(label), id) << label;
  }
}

TEST(WindowLabelsTest, OtherLabelsNameNoConversation) {
  // 18446744073709551616 is 2^64, one past the largest id, so it must be refused and not wrap to
  // 0.
  for (const char* label : {"main", "conv-0", "conv-", "conv-01", "conv-+1", "conv-1 ", "Conv-1",
                            "conv-18446744073709551616", "xconv-1"}) {
    EXPECT_EQ(conversation_of_label(label), std::nullopt) << label;
  }
}

}  // namespace
}  // namespace quillora
