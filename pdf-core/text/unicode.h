// Character classes and case folding used when text is searched and cleaned
// (the conversions and White_Space live in code_points.h).
#pragma once

#include <string_view>

namespace tavorin::text {

// True when `text` (UTF-8) holds nothing but White_Space.
bool is_blank(std::string_view text);

// One character's simple lowercase mapping; a character without one stays.
// Always exactly one character: U+0130 gives 'i', U+1E9E gives U+00DF.
char32_t fold_char(char32_t c);

// ASCII letters and digits, characters from U+00AA with the Alphabetic
// property and characters from U+00B2 of the categories Nd, Nl and No.
// The underscore and punctuation are not word characters.
bool is_word_char(char32_t c);

// True for code points below U+0020 and U+007F.
inline bool is_control_char(char32_t c) { return c < 0x20 || c == 0x7F; }

// A Unicode scalar value (not a surrogate, at most U+10FFFF).
inline bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace tavorin::text
