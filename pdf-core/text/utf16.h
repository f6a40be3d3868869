// UTF-16 conversions for the engine's wide strings (FPDF_WIDESTRING in,
// FPDF_WCHAR buffers out).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavorin::text {

// UTF-8 to UTF-16; invalid sequences become U+FFFD. The result's c_str()
// is the terminated wide string the engine takes.
std::u16string utf8_to_utf16(std::string_view utf8);

// UTF-16 code units (no terminator) to UTF-8; nothing when the units are
// not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> utf16_to_utf8(std::span<const char16_t> units);

}  // namespace tavorin::text
