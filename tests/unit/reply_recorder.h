// A command's settlement as the tests see it: what it resolved or rejected
// with, and how many times it was settled (a command settles exactly once).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::testing {

struct ReplyRecorder {
  std::optional<std::string> resolved, rejected;
  int settlements = 0;

  // The recorder must outlive the reply.
  shell::Reply reply() {
    return {[this](std::string_view v) { resolved = std::string(v), ++settlements; },
            [this](std::string_view m) { rejected = std::string(m), ++settlements; }};
  }
};

}  // namespace quillora::testing
