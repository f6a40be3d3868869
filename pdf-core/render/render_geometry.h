// Where a page image lands in a bitmap: the sizes and offsets of a render
// request, worked out from the page size before anything is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace tavorin::pdf {

inline constexpr std::uint32_t kMaxBitmapSide = 16384;
inline constexpr std::uint32_t kMaxFullWidth = 1000000;
// The tallest page image a region may be cut from. Far beyond any real page
// (a 1,000,000 pixel wide image of a page 1000 times taller than wide), it
// keeps every engine coordinate inside 32 bits.
inline constexpr std::int64_t kMaxFullHeight = 1 << 30;

// The whole page at a pixel width; the height follows from the page.
struct WidthRequest {
  std::uint32_t width = 0;
};

// The piece of a `full_width` pixel wide page image whose top-left pixel is
// (x, y) of that image (either may be negative or past the image) and whose
// size is width x height pixels.
struct RegionRequest {
  std::uint32_t full_width = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using SizeRequest = std::variant<WidthRequest, RegionRequest>;

struct RenderGeometry {
  // The bitmap, 1..kMaxBitmapSide each way.
  std::uint32_t bitmap_width = 1;
  std::uint32_t bitmap_height = 1;
  // The full page image and its top-left corner in bitmap pixels.
  std::int64_t image_x = 0;
  std::int64_t image_y = 0;
  std::int64_t image_width = 0;
  std::int64_t image_height = 0;

  bool operator==(const RenderGeometry&) const = default;

  // Whether the page image reaches into the bitmap at all, and whether it
  // covers every bitmap pixel.
  bool image_meets_bitmap() const;
  bool image_covers_bitmap() const;
};

// Rounds half away from zero to a 32-bit integer: NaN gives 0, a value of
// 2^31 or more gives 2147483647.
std::int32_t round_to_i32(float value);

// The geometry of `request` for a page of `page_width` x `page_height`
// points as displayed. Widths and heights are clamped: a request side of 0
// becomes 1 and one past kMaxBitmapSide becomes kMaxBitmapSide; the full
// width lies in 1..kMaxFullWidth. When the whole page at the asked width
// would be taller than kMaxBitmapSide, it is drawn smaller, at the largest
// scale that fits, so the picture keeps its proportions. Nothing for a page
// without a positive, finite size.
std::optional<RenderGeometry> plan_render(float page_width, float page_height, const SizeRequest& request);

}  // namespace tavorin::pdf
