/*
 * Converts between UTF-8, UTF-16 and code points, and finds white space. decode_utf8_at is the
 * strict decoder for a single sequence. decode_utf8 and trim_white_space go through decode_one,
 * which turns an invalid byte into U+FFFD and steps one byte, so decoding always advances.
 * append_utf8 is the encoder shared by encode_utf8 and decode_utf16_strict.
 */
#include "text/code_points.h"

namespace tavorin::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at `i`, U+FFFD and 1 byte when it is not valid.
std::pair<char32_t, std::size_t> decode_one(std::string_view bytes, std::size_t i) {
  const auto decoded = decode_utf8_at(bytes, i);
  return decoded ? std::pair{decoded->c, decoded->length} : std::pair{kReplacement, std::size_t{1}};
}

}  // namespace

std::optional<Utf8Char> decode_utf8_at(std::string_view bytes, std::size_t i) {
  // Precondition: i < bytes.size(), since bytes[i] is read without a check.
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return Utf8Char{lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // The lead byte decides the length. A stray continuation byte (10xxxxxx) or a byte of 0xF8 and
  // above falls through to nullopt.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + length > bytes.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF, and
  // UTF-16 surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Utf8Char{code, length};
}

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  // There are never more characters than bytes, so one reservation is enough.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [c, length] = decode_one(bytes, i);
    out.push_back(c);
    i += length;
  }
  return out;
}

// The byte count follows c's range. U+00E9 is below 0x800, so it becomes two bytes: 0xC0 | 3 = C3,
// then 0x80 | 0x29 = A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  for (char32_t c : characters) append_utf8(out, c);
  return out;
}

std::optional<std::string> decode_utf16_strict(std::span<const std::uint8_t> bytes, ByteOrder order) {
  // high is the index of the high byte within each two-byte unit. An odd trailing byte is dropped
  // because units = size / 2.
  const std::size_t high = order == ByteOrder::BigEndian ? 0 : 1;
  auto unit_at = [&](std::size_t i) {
    return (char32_t{bytes[2 * i + high]} << 8) | bytes[2 * i + (1 - high)];
  };
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unit_at(i);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;  // low half alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const char32_t low = unit_at(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

// The set is the Unicode White_Space property, including NEL, no-break space and the U+2000 to
// U+200A spaces.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The first loop skips leading white space. The second walks forward and records the end of the
// last character that is not white space, so trailing space is dropped without decoding backwards.
// Invalid bytes decode to U+FFFD, which is not white space, so they are kept. An all-white-space
// input gives an empty view at its end.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [c, length] = decode_one(text, begin);
    if (!is_white_space(c)) break;
    begin += length;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    const auto [c, length] = decode_one(text, i);
    i += length;
    if (!is_white_space(c)) end = i;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tavorin::text
