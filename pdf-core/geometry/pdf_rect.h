// The PDF layer's one rectangle: axis-aligned, in PDF points, y upwards
// (page boxes, object bounds, text and search rectangles, plan rectangles).
#pragma once

#include <algorithm>

namespace tavorin::pdf {

// An axis-aligned rectangle in PDF points. Built through `rect_between`, or
// by hand with left <= right and bottom <= top.
struct PdfRect {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;

  float width() const { return right - left; }
  float height() const { return top - bottom; }
  bool operator==(const PdfRect&) const = default;
};

// The rectangle with opposite corners (x0, y0) and (x1, y1), whatever order
// the engine reported them in.
inline PdfRect rect_between(float x0, float y0, float x1, float y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace tavorin::pdf
