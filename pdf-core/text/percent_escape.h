// Percent escapes ("%2F") as addresses and request paths carry them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavorin::text {

// The byte written as "%XY" at `at` (hexadecimal digits in either case), or
// nothing when `text` holds no such escape there.
inline std::optional<char> percent_escape_at(std::string_view text, std::size_t at) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (at + 2 >= text.size() || text[at] != '%') return std::nullopt;
  const int high = digit(text[at + 1]), low = digit(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

}  // namespace tavorin::text
