// The program's local asset origin: the embedded start page served with its
// content security policy, and the embedded page script.
#pragma once

#include <string_view>

#include "shell/app.h"

namespace quillora {

// Answers a request path of the local asset origin ("/", "/start.js", …);
// every path yields an asset, at the latest the start page. HTML pages
// carry this run's error page key (error_page.h) where they ask for it.
shell::AssetResponse serve_asset(std::string_view path);

// The key that marks the error pages of this run: random, made once.
std::string_view error_page_key();

// The page script run in every page after the window-kind line.
std::string_view page_script();

}  // namespace quillora
