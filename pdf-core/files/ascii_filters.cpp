/*
 * Undoes ASCIIHex and ASCII85 spelling into bytes, with an output cap `most` that is checked
 * before each byte is added. Either function answers nothing on a character outside its alphabet
 * or when the cap would be passed, so its output never grows past `most`.
 */
#include "files/ascii_filters.h"

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

// Returns 0..15 for a hexadecimal digit in either case and -1 for anything else, which the caller
// treats as a failure.
int hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> ascii_hex_decoded(std::span<const std::uint8_t> data, std::size_t most) {
  std::string out;
  // The reservation is capped by `most`, so a large input never reserves more than the output may
  // hold.
  out.reserve(std::min(data.size() / 2, most));
  // Holds the first digit of a pair until its second arrives; -1 means no digit is waiting.
  int high = -1;
  for (const std::uint8_t c : data) {
    if (is_pdf_white_space(c)) continue;
    if (c == '>') break;
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
      continue;
    }
    // Checked before appending: with `most` 2, the input "414243" fails at its third byte.
    if (out.size() >= most) return std::nullopt;
    out += static_cast<char>(high << 4 | digit);
    high = -1;
  }
  // An odd count of digits: "414" gives 'A', then 0x40 '@' from the lone 4 followed by 0.
  if (high >= 0) {
    if (out.size() >= most) return std::nullopt;
    out += static_cast<char>(high << 4);
  }
  return out;
}

std::optional<std::string> ascii85_decoded(std::span<const std::uint8_t> data, std::size_t most) {
  std::string out;
  out.reserve(std::min(data.size() / 5 * 4, most));
  std::uint64_t group = 0;
  int count = 0;
  // Writes the top `bytes` bytes of a 32-bit big-endian value: a full group gives 4, and a short
  // group of n characters gives n - 1.
  auto put = [&](std::uint64_t value, int bytes) {
    if (out.size() + static_cast<std::size_t>(bytes) > most) return false;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (24 - 8 * i) & 0xff);
    return true;
  };
  for (const std::uint8_t c : data) {
    if (is_pdf_white_space(c)) continue;
    if (c == '~') break;
    // "z" counts only at the start of a group; inside a group it fails the range check below,
    // since 'z' lies past 'u'.
    if (c == 'z' && count == 0) {
      if (!put(0, 4)) return std::nullopt;
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    group = group * 85 + (c - '!');
    if (++count < 5) continue;
    // Five base-85 digits can reach 85^5 - 1, which is above 2^32 - 1. "s8W-!" is exactly
    // 0xffffffff, and "s8W-\"" is one more, so it is refused.
    if (group > 0xffffffffu || !put(group, 4)) return std::nullopt;
    group = 0;
    count = 0;
  }
  // One character alone cannot spell any byte, so a final group of one character is refused.
  if (count == 1) return std::nullopt;
  // Example: the final two-character group "!!" is padded to five characters and gives one zero
  // byte.
  if (count > 1) {
    // Padded with the highest digit, as the writer left it out.
    for (int i = count; i < 5; ++i) group = group * 85 + 84;
    if (group > 0xffffffffu || !put(group, count - 1)) return std::nullopt;
  }
  return out;
}

}  // namespace tavorin::pdf
