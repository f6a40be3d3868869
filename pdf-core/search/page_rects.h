// The rectangles the engine groups a page's characters into, read only as
// far as they are asked for.
//
// The engine counts rectangles over a range of characters, walking them in
// order and closing a rectangle when the text object changes, so the
// rectangles of a leading stretch of the page are the page's own except the
// last one, which the rest of the page may still extend. Counting a
// stretch that doubles until it holds the rectangle asked for costs the
// characters up to it, not the whole page: a page of a million glyphs whose
// first few thousand rectangles are wanted is not walked to its end.
#pragma once

#include <optional>

#include "engine/pdfium_engine.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

class PageRects {
 public:
  // `char_count` is the text page's character count; `first_stretch` the
  // characters counted at first. Call everything with the PDFium lock held;
  // nothing else may count rectangles on `text_page` meanwhile.
  PageRects(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int char_count, int first_stretch = 8192);

  // The rectangle at `index` in the engine's order over the whole page
  // (normalised, PDF points), or nothing past the last one or when the
  // engine cannot answer.
  std::optional<PdfRect> at(int index);

 private:
  void count_further();

  const PdfiumApi* api_;
  FPDF_TEXTPAGE text_page_;
  int char_count_;
  int counted_chars_ = 0;  // the leading characters counted last
  int settled_ = 0;        // rectangles among them that are the page's own
  int first_stretch_;
};

}  // namespace tavorin::pdf
