// Characters as Unicode scalar values: decoding UTF-8 and UTF-16, writing
// UTF-8, and the Unicode White_Space set used when names are trimmed and
// when a text is checked against a font.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavorin::text {

// One character of a UTF-8 text and the bytes it takes.
struct Utf8Char {
  char32_t c;
  std::size_t length;
};
// The character whose sequence starts at byte `i` (i < size); nothing when
// the bytes there are not a valid, shortest UTF-8 sequence of a scalar value.
std::optional<Utf8Char> decode_utf8_at(std::string_view bytes, std::size_t i);

// The characters of a UTF-8 text, each invalid sequence read as U+FFFD.
std::u32string decode_utf8(std::string_view bytes);

// Appends the UTF-8 form (1 to 4 bytes) of `c` to `out`.
void append_utf8(std::string& out, char32_t c);

// The characters written one after another as UTF-8.
std::string encode_utf8(std::u32string_view characters);

enum class ByteOrder { BigEndian, LittleEndian };

// UTF-16 bytes as UTF-8 text; an odd last byte is ignored. Nothing when the
// text holds an unpaired surrogate.
std::optional<std::string> decode_utf16_strict(std::span<const std::uint8_t> bytes, ByteOrder order);

// Whether `c` belongs to the Unicode White_Space property: U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000.
bool is_white_space(char32_t c);

// The text without White_Space characters at both ends (the text must be
// valid UTF-8).
std::string_view trim_white_space(std::string_view text);

}  // namespace tavorin::text
