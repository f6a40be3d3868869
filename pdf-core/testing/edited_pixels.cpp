/*
 * Helpers for comparing page pictures before and after an edit: pixels_of turns an object's place
 * into a padded PixelBox, differing_pixels counts changed pixels inside such boxes apart from
 * those outside them, and retyping_font reads the first system outline font that can be loaded.
 */
#include "testing/edited_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "files/whole_file.h"
#include "platform/platform_values.h"

namespace tavorin::testing {

PixelBox pixels_of(const pdf::PageObjectInfo& object, float page_height) {
  constexpr float kPad = 3;
  // y is flipped from points (up) to rows (down): an object at y 100 and height 20 on a 792-point
  // page gives top 669 and bottom 695.
  return PixelBox{
      static_cast<int>(object.x - kPad), static_cast<int>(page_height - object.y - object.height - kPad),
      static_cast<int>(object.x + object.width + kPad), static_cast<int>(page_height - object.y + kPad)};
}

PixelDifference differing_pixels(const RgbImage& a, const RgbImage& b, const std::vector<PixelBox>& boxes,
                                 int shade) {
  PixelDifference difference;
  if (a.width != b.width || a.height != b.height) return {0, -1};
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
      int most = 0;
      // The largest channel gap decides; with shade 0, any change counts.
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int{a.rgb[at + c]} - int{b.rgb[at + c]}));
      if (most <= shade) continue;
      const bool in_box =
          std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& box) { return box.holds(x, y); });
      ++(in_box ? difference.inside : difference.outside);
    }
  }
  return difference;
}

pdf::TextFont retyping_font() {
  for (const auto& path : platform::outline_text_font_candidates()) {
    if (auto bytes = pdf::read_regular_file(path)) return pdf::TextFont{"Sans", std::move(*bytes)};
  }
  // An empty TextFont is returned when no candidate file reads.
  return {};
}

}  // namespace tavorin::testing
