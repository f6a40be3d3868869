/*
 * Renders a page into a white BGRA bitmap and copies it into a tightly packed buffer, so tests can
 * count inked pixels or compare two renders.
 */
#include "testing/page_pixels.h"

#include <cstring>
#include <stdexcept>

#include "engine/handles.h"

namespace tavorin::testing {

bool PagePixels::inked(int x, int y) const {
  const std::size_t at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  // A pixel counts as ink when its blue, green or red channel is below 250, so near-white noise is
  // ignored; alpha is not checked.
  return bgra[at] < 250 || bgra[at + 1] < 250 || bgra[at + 2] < 250;
}

int PagePixels::inked_count() const {
  int count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) count += inked(x, y) ? 1 : 0;
  }
  return count;
}

PagePixels render_page_pixels(const pdf::PdfiumApi& api, FPDF_PAGE page, int width, int height) {
  pdf::BitmapPtr bitmap = pdf::adopt_bitmap(
      api, api.FPDFBitmap_CreateEx(width, height, pdf::engine_const::kBitmapBGRA, nullptr, 0));
  if (!bitmap) throw std::runtime_error("no bitmap");
  // Painting the bitmap opaque white first makes unpainted areas read as blank rather than as
  // zeros.
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, width, height, 0xFFFFFFFF);
  api.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, width, height, 0, 0);
  PagePixels pixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  const auto* buffer = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  const int stride = api.FPDFBitmap_GetStride(bitmap.get());
  // Copied row by row because the bitmap's stride may exceed width × 4, while `bgra` holds rows
  // back to back.
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.bgra.data() + static_cast<std::size_t>(y) * width * 4,
                buffer + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
  }
  return pixels;
}

int differing_pixels(const PagePixels& a, const PagePixels& b) {
  int count = 0;
  // Compares whole 4-byte pixels and stops at the shorter buffer, so pixels past the end of the
  // smaller render are not counted.
  for (std::size_t i = 0; i + 3 < a.bgra.size() && i + 3 < b.bgra.size(); i += 4) {
    if (std::memcmp(&a.bgra[i], &b.bgra[i], 4) != 0) ++count;
  }
  return count;
}

}  // namespace tavorin::testing
