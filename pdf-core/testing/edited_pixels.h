// What tests of edits on real pages compare: the pixels of a page drawn at
// 72 dpi before and after, told apart inside the edited objects' places and
// outside them, and the outline font edits retype in.
#pragma once

#include <vector>

#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
#include "testing/peer_readers.h"

namespace tavorin::testing {

// A rectangle in pixels of a page drawn at 72 dpi, rows from the top.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The place of `object` on a page `page_height` points high, with 3 points
// of margin for antialiased edges.
PixelBox pixels_of(const pdf::PageObjectInfo& object, float page_height);

struct PixelDifference {
  int inside = 0;   // differing pixels within `boxes`
  int outside = 0;  // differing pixels anywhere else; -1 for pictures of different sizes
};

// Pixels of `a` and `b` apart by more than `shade` in a channel, counted
// inside and outside `boxes`.
PixelDifference differing_pixels(const RgbImage& a, const RgbImage& b, const std::vector<PixelBox>& boxes,
                                 int shade = 0);

// The first outline text font of the system, read whole ("Sans").
pdf::TextFont retyping_font();

}  // namespace tavorin::testing
