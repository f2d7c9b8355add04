// The fixed settings of one build that the rules work with.
#pragma once

#include <chrono>
#include <string>

namespace quillora {

// Fixed settings of one build (see config/build_config.h.in); tests pass their own.
struct Settings {
  std::string service_origin;  // "https://host[:port]"
  std::string service_host;
  std::string asset_origin;  // e.g. "quillora://app"
  std::string page_script;   // the script run in every page after the __qlrWin line
  // The inbox poll's pause: 20 s but in the soak benchmark's build.
  std::chrono::milliseconds poll_pause{std::chrono::seconds(20)};
  // Marks the error pages this run put up (error_page.h); secret to pages.
  std::string error_page_key{};
};

}  // namespace quillora
