// The two filters that spell binary data in printable characters, undone:
// ASCIIHexDecode (two hexadecimal digits a byte) and ASCII85Decode (four
// bytes in five characters), as pictures written inline in a page's
// content often are, alone or over FlateDecode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavorin::pdf {

// Hexadecimal digits, white space passed over, up to the closing ">" (or
// the end); a last lone digit counts as followed by 0. Nothing for any
// other character, or when the bytes would pass `most`.
std::optional<std::string> ascii_hex_decoded(std::span<const std::uint8_t> data, std::size_t most);

// Groups of five characters "!" to "u" (a "z" alone for four zero bytes),
// white space passed over, up to the closing "~>" (or the end); a last
// group of two to four characters gives one to three bytes. Nothing for any
// other character, a group above 2^32 - 1, a last group of one character,
// or when the bytes would pass `most`.
std::optional<std::string> ascii85_decoded(std::span<const std::uint8_t> data, std::size_t most);

}  // namespace tavorin::pdf
