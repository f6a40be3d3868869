/*
 * Answers the engine's rectangles by index while counting them only over a leading stretch of
 * characters. The stretch grows as far as the asked index needs, and `settled_` holds how many
 * counted rectangles can no longer change.
 */
#include "search/page_rects.h"

#include <algorithm>

namespace tavorin::pdf {

PageRects::PageRects(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int char_count, int first_stretch)
    : api_(&api),
      text_page_(text_page),
      char_count_(std::max(char_count, 0)),
      first_stretch_(std::max(first_stretch, 1)) {}

void PageRects::count_further() {
  // The stretch starts at first_stretch_, then doubles and is capped at the page: with 8192 and
  // 20000 characters it counts 8192, then 16384, then 20000.
  counted_chars_ = static_cast<int>(
      std::min<long long>(char_count_, std::max<long long>(first_stretch_, 2LL * counted_chars_)));
  const int count = std::max(api_->FPDFText_CountRects(text_page_, 0, counted_chars_), 0);
  // The last rectangle of a stretch short of the page's end may go on past it.
  settled_ = counted_chars_ == char_count_ ? count : std::max(count - 1, 0);
}

std::optional<PdfRect> PageRects::at(int index) {
  if (index < 0) return std::nullopt;
  while (index >= settled_ && counted_chars_ < char_count_) count_further();
  if (index >= settled_) return std::nullopt;
  double left = 0, top = 0, right = 0, bottom = 0;
  if (!api_->FPDFText_GetRect(text_page_, index, &left, &top, &right, &bottom)) return std::nullopt;
  return rect_between(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
                      static_cast<float>(top));
}

}  // namespace tavorin::pdf
