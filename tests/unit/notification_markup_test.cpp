/*
 * Checks escape_body_markup against a table of texts: ampersands and angle brackets turn into
 * entities, while quotes, newlines and non-ASCII letters come through unchanged.
 */
#include "shell/gtk/notification_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::gtk {
namespace {

TEST(NotificationMarkup, MarkupCharactersBecomeEntitiesAndEverythingElseStays) {
  struct Case {
    std::string text, escaped;
  };
  // An ampersand is escaped even where it already begins an entity, so decoding once gives back
  // the text exactly as passed in.
  const std::vector<Case> cases = {
      {"¿Sigue abierta la vacante?", "¿Sigue abierta la vacante?"},
      {"", ""},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"&amp; ya escrito", "&amp;amp; ya escrito"},
      {"<b>urgente</b>", "&lt;b&gt;urgente&lt;/b&gt;"},
      {"<a href=\"https://evil.example\">CV</a>",
       "&lt;a href=\"https://evil.example\"&gt;CV&lt;/a&gt;"},
      {"<img src='file:///etc/passwd'/>", "&lt;img src='file:///etc/passwd'/&gt;"},
      {"1 < 2 > 0\nlínea", "1 &lt; 2 &gt; 0\nlínea"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_body_markup(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace quillora::gtk
