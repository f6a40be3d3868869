/*
 * Checks page_geometry on one-page test documents: the origin is the larger lower-left corner of
 * MediaBox and CropBox, and the sizes stay unrotated while the displayed sizes swap for 90 and
 * 270.
 */
#include "document/page_geometry.h"

#include <gtest/gtest.h>

#include "testing/test_pages.h"

namespace tavorin::pdf {
namespace {

// Locals go in reverse order: the page closes, then the lock is released, and only then is the
// document destroyed, whose destructor takes the lock itself.
PageFrame frame_of(const testing::TestPage& test_page) {
  auto document = testing::open_test_page(test_page);
  PdfiumLock lock;
  auto page = open_page(lock, document->loaded(), 0);
  EXPECT_TRUE(page.has_value());
  return page_geometry(document->loaded().api(), page->get());
}

TEST(PageGeometry, OriginIsTheLargerLowerLeftOfMediaAndCropBox) {
  struct Case {
    const char* media;
    const char* extra;
    float x, y;
  };
  // Reversed corners are normalised first: media 612 792 0 0 starts at (0, 0), crop at (36, 50),
  // so the origin is (36, 50). The last case takes x from the media box and y from the CropBox.
  const Case cases[] = {
      {"0 0 612 792", "", 0, 0},
      {"0 0 612 792", "/CropBox [10 20 612 792]", 10, 20},
      {"612 792 0 0", "/CropBox [600 700 36 50]", 36, 50},
      {"-50 -40 612 792", "", -50, -40},
      {"30 0 612 792", "/CropBox [10 20 612 792]", 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const PageFrame frame = frame_of({.media_box = c.media, .extra = c.extra});
    EXPECT_FLOAT_EQ(frame.origin.x, c.x);
    EXPECT_FLOAT_EQ(frame.origin.y, c.y);
  }
}

TEST(PageGeometry, SizesAreUnrotatedAndDisplayed) {
  // 45 is no quarter turn: the frame reads it as 0 and keeps the size unswapped.
  for (int rotate : {0, 90, 180, 270, 45}) {
    SCOPED_TRACE(rotate);
    const PageFrame frame = frame_of({.media_box = "0 0 600 800", .rotate = rotate});
    const bool sideways = rotate == 90 || rotate == 270;
    EXPECT_EQ(frame.rotation_deg, rotate == 45 ? 0 : rotate);
    EXPECT_FLOAT_EQ(frame.width, 600);
    EXPECT_FLOAT_EQ(frame.height, 800);
    EXPECT_FLOAT_EQ(frame.displayed_width(), sideways ? 800 : 600);
    EXPECT_FLOAT_EQ(frame.displayed_height(), sideways ? 600 : 800);
  }
}

}  // namespace
}  // namespace tavorin::pdf
