// UTF-8 and the web view's UTF-16 texts, and the strings it hands out.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quillora::shell::windows {

inline std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

inline std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// A string out of a getter (freed with CoTaskMemFree), as UTF-8; empty when
// the getter failed.
template <class Getter>
std::string taken_text(Getter&& get) {
  LPWSTR raw = nullptr;
  if (FAILED(get(&raw)) || !raw) return {};
  std::string out = utf8(raw);
  CoTaskMemFree(raw);
  return out;
}

}  // namespace quillora::shell::windows
