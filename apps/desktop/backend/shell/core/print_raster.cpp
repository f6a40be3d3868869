#include "core/print_raster.h"

#include <algorithm>
#include <cmath>

#include "render/render_geometry.h"

namespace tavorin::shell {

namespace {

bool positive(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::optional<PrintRaster> plan_print_raster(double page_width, double page_height, double area_width,
                                             double area_height, double dpi) {
  if (!positive(page_width) || !positive(page_height) || !positive(area_width) || !positive(area_height)) {
    return std::nullopt;
  }
  PrintRaster plan;
  plan.scale = std::min({1.0, area_width / page_width, area_height / page_height});
  const double resolution = std::clamp(std::isfinite(dpi) ? dpi : 72.0, 72.0, kMaxPrintDpi);
  // Pixels per page point: the printer's dots for the size on paper, then
  // less when the picture would pass the budget or the longest side drawn.
  double pixels_per_point = plan.scale * resolution / 72;
  const double budget_pixels = static_cast<double>(kMaxPrintedPageBytes / 4);
  pixels_per_point = std::min(pixels_per_point, std::sqrt(budget_pixels / (page_width * page_height)));
  pixels_per_point =
      std::min({pixels_per_point, pdf::kMaxBitmapSide / page_width, pdf::kMaxBitmapSide / page_height});
  const auto width = static_cast<std::uint32_t>(
      std::clamp(std::floor(page_width * pixels_per_point), 1.0, static_cast<double>(pdf::kMaxBitmapSide)));
  // The page image's height exactly as the engine works it out for that width.
  const auto geometry = pdf::plan_render(static_cast<float>(page_width), static_cast<float>(page_height),
                                         pdf::RegionRequest{width, 0, 0, width, 1});
  if (!geometry) return std::nullopt;
  plan.width = width;
  plan.height =
      static_cast<std::uint32_t>(std::clamp<std::int64_t>(geometry->image_height, 1, pdf::kMaxBitmapSide));
  plan.band_rows = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(kMaxPrintBandBytes / (std::uint64_t{width} * 4), 1, pdf::kMaxBitmapSide));
  return plan;
}

}  // namespace tavorin::shell
