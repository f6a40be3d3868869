/*
 * Checks the saturating rounding and plan_render's geometry for both request kinds: clamped sides,
 * proportional shrinking, regions partly or wholly off the image, the 32-bit bound on tall images
 * and the refusal of unusable page sizes.
 */
#include "render/render_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavorin::pdf {
namespace {

TEST(RoundToI32, HalvesAwayFromZeroAndSaturates) {
  EXPECT_EQ(round_to_i32(2.5f), 3);
  EXPECT_EQ(round_to_i32(-2.5f), -3);
  EXPECT_EQ(round_to_i32(1414.9f), 1415);
  EXPECT_EQ(round_to_i32(std::numeric_limits<float>::quiet_NaN()), 0);
  // 3e9 is past 2^31, so it saturates to the int32 maximum, as infinity does.
  EXPECT_EQ(round_to_i32(3e9f), 2147483647);
  EXPECT_EQ(round_to_i32(std::numeric_limits<float>::infinity()), 2147483647);
}

TEST(PlanRender, WholePagesAtAWidth) {
  struct Case {
    float page_w, page_h;
    std::uint32_t width;
    std::uint32_t bitmap_w, bitmap_h;
  };
  // Each case is page width, page height, requested width and expected bitmap size. For 595x842 at
  // 1000, scale 1000/595 gives a height of 1415.13, rounded to 1415.
  const Case cases[] = {
      {595, 842, 1000, 1000, 1415},
      {595, 842, 1190, 1190, 1684},
      {595, 842, 0, 1, 1},
      {612, 792, 1000, 1000, 1294},
      {792, 612, 792, 792, 612},        // a letter page turned by 90 degrees
      {842, 595, 20000, 16384, 11578},  // width clamped
      // The height that follows is bounded too: the page is drawn smaller,
      // keeping its proportions.
      {595, 842, 20000, 11578, 16384},
      {3, 14400, 1240, 3, 16384},
      // A very wide, very low page still gets one pixel row.
      {14400, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const auto geometry = plan_render(c.page_w, c.page_h, WidthRequest{c.width});
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->bitmap_width, c.bitmap_w) << c.page_w << "x" << c.page_h << " at " << c.width;
    EXPECT_EQ(geometry->bitmap_height, c.bitmap_h) << c.page_w << "x" << c.page_h << " at " << c.width;
    EXPECT_EQ(geometry->image_width, c.bitmap_w);
    EXPECT_EQ(geometry->image_height, c.bitmap_h);
    // A whole-page request puts the image exactly on the bitmap at offset zero, so it covers it.
    EXPECT_TRUE(geometry->image_covers_bitmap());
  }
}

TEST(PlanRender, RegionsOfAFullWidthImage) {
  const auto at = [](RegionRequest request) { return *plan_render(612, 792, request); };
  RenderGeometry g = at({2000, 100, 50, 300, 200});
  // Full width 2000 gives scale 2000/612, so the height is 792*3.268 = 2588.2, rounded to 2588;
  // the corner sits at minus the region's origin.
  EXPECT_EQ(g, (RenderGeometry{300, 200, -100, -50, 2000, 2588}));
  EXPECT_TRUE(g.image_covers_bitmap());

  g = at({1000, 0, 0, 0, 0});  // sides of 0 become 1
  EXPECT_EQ(g.bitmap_width, 1u);
  EXPECT_EQ(g.bitmap_height, 1u);
  // The full width clamps to 1,000,000 and each side to kMaxBitmapSide.
  g = at({2000000, 0, 0, 20000, 20000});
  EXPECT_EQ(g.image_width, 1000000);
  EXPECT_EQ(g.bitmap_width, kMaxBitmapSide);
  EXPECT_EQ(g.bitmap_height, kMaxBitmapSide);

  g = at({1000, -100, 0, 300, 300});  // the leftmost 100 columns lie outside the image
  EXPECT_EQ(g.image_x, 100);
  EXPECT_TRUE(g.image_meets_bitmap());
  EXPECT_FALSE(g.image_covers_bitmap());

  // At full width 1000 the image is 1000x1294, so no pixel overlaps in any of these cases.
  // Starting 5000 past either edge misses it, starting at -2^31 gives image_x 2^31, and starting
  // at 2^31-1 leaves the image ending far left of the bitmap.
  for (RegionRequest outside :
       {RegionRequest{1000, 5000, 0, 100, 100}, RegionRequest{1000, 0, 5000, 100, 100},
        RegionRequest{1000, -2147483647 - 1, -2147483647 - 1, 100, 100},
        RegionRequest{1000, 2147483647, 2147483647, 16384, 16384}}) {
    g = at(outside);
    EXPECT_FALSE(g.image_meets_bitmap()) << outside.x << "," << outside.y;
  }
}

TEST(PlanRender, TallPagesKeepEveryCoordinateInsideThirtyTwoBits) {
  // A scale of 1,000,000/3 would make the height about 4.8e9, which saturates and forces the
  // rescale to kMaxFullHeight/14400. With image_y at -2e9, its sum with the bounded height stays
  // below 2^31.
  const auto g = plan_render(3, 14400, RegionRequest{1000000, 0, 2000000000, 16384, 16384});
  ASSERT_TRUE(g.has_value());
  EXPECT_LE(g->image_height, kMaxFullHeight);
  EXPECT_LT(g->image_y + g->image_height, std::int64_t{1} << 31);
}

TEST(PlanRender, PagesWithoutAUsableSizeAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Zero, negative, NaN and infinite sides are refused for both request kinds.
  for (auto [w, h] :
       {std::pair{0.0f, 842.0f}, {595.0f, 0.0f}, {-595.0f, 842.0f}, {nan, 842.0f}, {595.0f, inf}}) {
    EXPECT_FALSE(plan_render(w, h, WidthRequest{1000}).has_value()) << w << "x" << h;
    EXPECT_FALSE(plan_render(w, h, RegionRequest{1000, 0, 0, 10, 10}).has_value()) << w << "x" << h;
  }
}

}  // namespace
}  // namespace tavorin::pdf
