#include "text/unicode.h"

#include <unicode/uchar.h>

#include "text/code_points.h"

namespace tavorin::text {

bool is_blank(std::string_view text) {
  for (char32_t c : decode_utf8(text)) {
    if (!is_white_space(c)) return false;
  }
  return true;
}

char32_t fold_char(char32_t c) {
  if (c < 0xC0) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  if (c >= 0x20000) return c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto code = static_cast<UChar32>(c);
  if (c >= 0xAA && u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
  if (c >= 0xB2) {
    const auto type = u_charType(code);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
  }
  return false;
}

}  // namespace tavorin::text
