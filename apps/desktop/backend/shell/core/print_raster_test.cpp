#include "core/print_raster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavorin::shell {
namespace {

std::uint64_t bytes(const PrintRaster& plan) { return std::uint64_t{plan.width} * plan.height * 4; }

TEST(PrintRaster, APageIsDrawnForTheSizeItGetsOnPaper) {
  // A4 on A4 paper with margins, at 300 dpi: fitted to the area, at the printer's dots.
  const auto a4 = plan_print_raster(595, 842, 559, 806, 300);
  ASSERT_TRUE(a4);
  EXPECT_NEAR(a4->scale, 559.0 / 595, 1e-9);
  EXPECT_NEAR(a4->width, 595 * a4->scale * 300 / 72, 1);
  EXPECT_NEAR(a4->height, 842 * a4->scale * 300 / 72, 1);
  // A small page is never enlarged.
  const auto card = plan_print_raster(200, 100, 559, 806, 300);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->scale, 1);
  EXPECT_EQ(card->width, 833u);
}

TEST(PrintRaster, AHugePageStaysWithinItsBudget) {
  // A 200 x 200 inch page on A4 paper at 600 dpi is drawn for the 7.8 inches it gets, not for 200.
  const auto poster = plan_print_raster(14400, 14400, 559, 806, 600);
  ASSERT_TRUE(poster);
  EXPECT_NEAR(poster->width, 559 * 600 / 72.0, 1);
  EXPECT_LE(bytes(*poster), kMaxPrintedPageBytes);
  // On a plotter's paper as large as the page, the budget decides.
  const auto plotted = plan_print_raster(14400, 14400, 14400, 14400, 600);
  ASSERT_TRUE(plotted);
  EXPECT_LE(bytes(*plotted), kMaxPrintedPageBytes);
  EXPECT_GT(bytes(*plotted), kMaxPrintedPageBytes * 9 / 10);
  // Long thin strips: bounded too, and no side past what one drawing may have.
  const auto strip = plan_print_raster(14400, 3, 14400, 14400, 600);
  const auto tower = plan_print_raster(3, 14400, 14400, 14400, 600);
  ASSERT_TRUE(strip && tower);
  EXPECT_EQ(strip->width, 16384u);
  EXPECT_LE(tower->height, 16384u);
  EXPECT_GT(tower->height, 10000u);
  for (const auto& plan : {*poster, *plotted, *strip, *tower}) {
    EXPECT_LE(std::uint64_t{plan.band_rows} * plan.width * 4, kMaxPrintBandBytes);
    EXPECT_GE(plan.band_rows, 1u);
  }
}

TEST(PrintRaster, ResolutionAndSizesAreChecked) {
  EXPECT_EQ(plan_print_raster(595, 842, 595, 842, 1200)->width,
            plan_print_raster(595, 842, 595, 842, 600)->width);
  EXPECT_EQ(plan_print_raster(595, 842, 595, 842, 10)->width, 595u);
  EXPECT_EQ(plan_print_raster(595, 842, 595, 842, NAN)->width, 595u);
  EXPECT_FALSE(plan_print_raster(0, 842, 595, 842, 300));
  EXPECT_FALSE(plan_print_raster(595, INFINITY, 595, 842, 300));
  EXPECT_FALSE(plan_print_raster(595, 842, -1, 842, 300));
}

}  // namespace
}  // namespace tavorin::shell
