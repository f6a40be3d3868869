/*
 * Turns a page size and a size request into the bitmap size and the page image's place in it. A
 * width request makes image and bitmap coincide at offset zero. A region request scales the page
 * to a full width and makes the bitmap a window onto that image, with the image's corner at minus
 * the window's origin. Float products become integers only through the saturating round_to_i32, so
 * oversized results reach the limit checks instead of overflowing.
 */
#include "render/render_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavorin::pdf {

namespace {

std::uint32_t clamp_side(std::uint32_t side) { return std::clamp<std::uint32_t>(side, 1, kMaxBitmapSide); }

}  // namespace

std::int32_t round_to_i32(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::round(value);  // halves away from zero
  // This is 2^31 as a float; anything at or above it, infinity included, saturates to the int32
  // maximum instead of overflowing the cast.
  if (rounded >= 2147483648.0f) return 2147483647;
  if (rounded <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(rounded);
}

bool RenderGeometry::image_meets_bitmap() const {
  // The test is an open-interval overlap: image_x 100 with width 1000 meets a 300-wide bitmap,
  // since 100 < 300 and 1100 > 0.
  return image_x < bitmap_width && image_y < bitmap_height && image_x + image_width > 0 &&
         image_y + image_height > 0 && image_width > 0 && image_height > 0;
}

bool RenderGeometry::image_covers_bitmap() const {
  return image_x <= 0 && image_y <= 0 && image_x + image_width >= bitmap_width &&
         image_y + image_height >= bitmap_height;
}

std::optional<RenderGeometry> plan_render(float page_width, float page_height, const SizeRequest& request) {
  if (!(page_width > 0 && page_height > 0) || !std::isfinite(page_width) || !std::isfinite(page_height)) {
    return std::nullopt;
  }
  RenderGeometry geometry;
  if (const auto* width = std::get_if<WidthRequest>(&request)) {
    float scale = static_cast<float>(clamp_side(width->width)) / page_width;
    // For a 595x842 page at width 20000, the side clamps to 16384 and scale 27.54 gives a height
    // of about 23186, which is too tall. The scale becomes 16384/842 and the width rounds to
    // 11578.
    if (round_to_i32(page_height * scale) > static_cast<std::int32_t>(kMaxBitmapSide)) {
      scale = static_cast<float>(kMaxBitmapSide) / page_height;
    }
    const std::int32_t w = std::clamp<std::int32_t>(round_to_i32(page_width * scale), 1, kMaxBitmapSide);
    const std::int32_t h = std::clamp<std::int32_t>(round_to_i32(page_height * scale), 1, kMaxBitmapSide);
    geometry.bitmap_width = static_cast<std::uint32_t>(w);
    geometry.bitmap_height = static_cast<std::uint32_t>(h);
    geometry.image_width = w;
    geometry.image_height = h;
    return geometry;
  }

  const auto& region = std::get<RegionRequest>(request);
  const auto full_width = static_cast<float>(std::clamp<std::uint32_t>(region.full_width, 1, kMaxFullWidth));
  float scale = full_width / page_width;
  if (static_cast<std::int64_t>(round_to_i32(page_height * scale)) > kMaxFullHeight) {
    scale = static_cast<float>(kMaxFullHeight) / page_height;
  }
  geometry.bitmap_width = clamp_side(region.width);
  geometry.bitmap_height = clamp_side(region.height);
  geometry.image_width = round_to_i32(page_width * scale);
  // The min keeps a rescaled height that rounds just above kMaxFullHeight within it.
  geometry.image_height = std::min<std::int64_t>(round_to_i32(scale * page_height), kMaxFullHeight);
  // The image's corner sits at (-x, -y); in 64 bits, so -(-2^31) is 2^31.
  geometry.image_x = -static_cast<std::int64_t>(region.x);
  geometry.image_y = -static_cast<std::int64_t>(region.y);
  return geometry;
}

}  // namespace tavorin::pdf
