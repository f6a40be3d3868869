// A picture held in memory as 8-bit RGBA, and the bound on how large a
// decoded picture may be.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tavorin::pictures {

// Width and height in pixels; `rgba` holds four bytes per pixel (red, green,
// blue, alpha, not premultiplied), rows from the top, no row padding. The
// picture owns its pixels.
struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// At most this many bytes of decoded RGBA pixels (512 MiB); width and height
// are not limited on their own.
inline constexpr std::uint64_t kDecodedPixelLimit = 512ull * 1024 * 1024;

// Checks a size read from a file's header before anything is allocated for
// it: answers the RGBA byte count, or the description of a picture that is
// too large.
std::expected<std::size_t, std::string> rgba_byte_count(std::uint64_t width, std::uint64_t height);

}  // namespace tavorin::pictures
