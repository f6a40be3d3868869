// Rendering a page in tests, to show that a change reaches what is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/pdfium_engine.h"

namespace tavorin::testing {

// The page drawn on white at `width` x `height` pixels, 4 bytes a pixel,
// rows from the top. Call with the PDFium lock held.
struct PagePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  // Whether the pixel at (x, y), from the top-left, is not white.
  bool inked(int x, int y) const;
  // Pixels not white.
  int inked_count() const;
};
PagePixels render_page_pixels(const pdf::PdfiumApi& api, FPDF_PAGE page, int width, int height);

// Pixels that differ between two renderings of one size.
int differing_pixels(const PagePixels& a, const PagePixels& b);

}  // namespace tavorin::testing
