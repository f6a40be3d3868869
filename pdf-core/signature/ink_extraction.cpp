/*
 * Picks between the two extraction routes. After checking the sides and the buffer length,
 * extract_signature tries the cut-out route, and only when that declines does it look for any
 * visible pixel before handing the buffer to the photo route. The cut-out route crops to the box
 * of pixels with alpha 0.15 or more and copies their bytes unchanged.
 */
#include "signature/ink_extraction.h"

#include <algorithm>

namespace tavorin::pdf {

namespace {

constexpr const char* kEmptyText = "пустое изображение подписи";
constexpr const char* kShortBufferText = "буфер изображения короче заявленного размера";
constexpr const char* kFullyTransparentText = "изображение полностью прозрачное: подписи в нём нет";

}  // namespace

std::optional<ExtractedSignature> extract_transparent_signature(std::uint32_t width, std::uint32_t height,
                                                                std::span<const std::uint8_t> rgba) {
  const std::size_t n = std::size_t(width) * height;
  std::size_t opaque = 0;
  std::size_t left = width, right = 0, top = height, bottom = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    // Alpha 0.99 and 0.15 fall between bytes: 253 and up count as opaque, and 39 and up count as a
    // stroke.
    const float a = float(rgba[i * 4 + 3]) / 255.0f;
    if (a > 0.99f) ++opaque;
    if (a >= 0.15f) {
      const std::size_t x = i % width, y = i / width;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      any = true;
    }
  }
  // 99 % or more fully opaque: a photo, not a cut-out.
  if (std::uint64_t(opaque) * 100 >= std::uint64_t(n) * 99 || !any) return std::nullopt;

  ExtractedSignature result;
  result.width = static_cast<std::uint32_t>(right - left + 1);
  result.height = static_cast<std::uint32_t>(bottom - top + 1);
  result.rgba.resize(std::size_t(result.width) * result.height * 4);
  std::size_t solid = 0;
  for (std::size_t y = top; y <= bottom; ++y) {
    const std::uint8_t* from = rgba.data() + (y * width + left) * 4;
    std::uint8_t* to = result.rgba.data() + (y - top) * result.width * 4;
    std::copy(from, from + std::size_t(result.width) * 4, to);
    // Coverage counts alpha bytes above 128 within the box, a stricter test than the 39 that set
    // its bounds.
    for (std::size_t x = 0; x < result.width; ++x) solid += to[x * 4 + 3] > 128;
  }
  result.ink_coverage = float(solid) / float(std::size_t(result.width) * result.height);
  return result;
}

std::expected<ExtractedSignature, CoreError> extract_signature(std::uint32_t width, std::uint32_t height,
                                                               std::vector<std::uint8_t> rgba) {
  if (width == 0 || height == 0) return std::unexpected(CoreError::malformed(kEmptyText));
  const std::uint64_t n = std::uint64_t(width) * height;
  // Extra bytes past the picture are allowed. A 2 × 2 picture needs 16 bytes, so 15 bytes fail
  // here, as 15 / 4 = 3.
  if (n > rgba.size() / 4) return std::unexpected(CoreError::malformed(kShortBufferText));

  if (auto cut_out = extract_transparent_signature(width, height, rgba)) return std::move(*cut_out);
  bool visible = false;
  // If every alpha is 8 or less, nothing is visible. Otherwise the photo route reads the colours,
  // even when no alpha reaches 39.
  for (std::size_t i = 3; i < n * 4; i += 4) {
    if (rgba[i] > 8) {
      visible = true;
      break;
    }
  }
  if (!visible) return std::unexpected(CoreError::no_transparency(kFullyTransparentText));
  return extract_photo_signature(width, height, std::move(rgba));
}

}  // namespace tavorin::pdf
