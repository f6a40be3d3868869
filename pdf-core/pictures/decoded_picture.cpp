#include "pictures/decoded_picture.h"

#include <fmt/format.h>

namespace tavorin::pictures {

std::expected<std::size_t, std::string> rgba_byte_count(std::uint64_t width, std::uint64_t height) {
  // Each factor is below 2^32, so the product of the pixel count and 4 is
  // checked against the limit without overflowing.
  const std::uint64_t pixels = width * height;
  if (width != 0 && pixels / width != height) {
    return std::unexpected(fmt::format("картинка {}×{} точек слишком велика", width, height));
  }
  if (pixels > kDecodedPixelLimit / 4) {
    return std::unexpected(fmt::format("картинка {}×{} точек требует больше 512 МиБ памяти", width, height));
  }
  return static_cast<std::size_t>(pixels * 4);
}

}  // namespace tavorin::pictures
