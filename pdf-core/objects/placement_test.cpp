/*
 * Tests placing and resizing page objects on pages built for each test. Placement is checked by
 * rendering the page and measuring the inked pixels under every rotation, and by reading the box
 * on a page whose crop box is offset. Resizing uses a fixture page holding a rectangle and a
 * zero-height line. The tests also check the rejection of non-finite or non-positive input, with
 * the object left unchanged.
 */
#include "objects/placement.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "document/page_access.h"
#include "objects/object_bounds.h"
#include "testing/page_pixels.h"
#include "testing/test_pages.h"

namespace tavorin::pdf {
namespace {

// Non-finite inputs for the rejection tests.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A filled rectangle object at (0, 0), not yet on a page.
FPDF_PAGEOBJECT new_rectangle(const PdfiumApi& api, float width, float height) {
  FPDF_PAGEOBJECT path = api.FPDFPageObj_CreateNewPath(0, 0);
  api.FPDFPath_LineTo(path, 0, height);
  api.FPDFPath_LineTo(path, width, height);
  api.FPDFPath_LineTo(path, width, 0);
  api.FPDFPath_Close(path);
  api.FPDFPageObj_SetFillColor(path, 0, 0, 0, 255);
  api.FPDFPath_SetDrawMode(path, engine_const::kFillModeWinding, 0);
  return path;
}

// The rows and columns holding ink, as a box in bitmap pixels.
struct InkBox {
  // Extremes so the first inked pixel sets every side; a blank render leaves right at -1 and fails
  // the checks.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
InkBox ink_box(const testing::PagePixels& pixels) {
  InkBox box;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (!pixels.inked(x, y)) continue;
      // Right and bottom are one past the last inked pixel, so a rectangle 50 wide from column 100
      // gives left 100, right 150.
      box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

TEST(PlaceNewObject, LowerLeftCornerLandsAtTheDisplayedPoint) {
  // A 600 x 800 page, shown 1 pixel a point: whatever the rotation, a 50 x 20
  // rectangle placed at (100, 200) must be drawn upright, 50 wide and 20 high,
  // its lower-left corner 100 from the left and 200 from the bottom.
  for (int rotate : {0, 90, 180, 270}) {
    // Failures report which rotation they came from.
    SCOPED_TRACE(rotate);
    auto document = testing::open_test_page({.media_box = "0 0 600 800", .rotate = rotate});
    PdfiumLock lock;
    const PdfiumApi& api = document->loaded().api();
    auto page = open_page(lock, document->loaded(), 0);
    ASSERT_TRUE(page.has_value());
    FPDF_PAGEOBJECT rectangle = new_rectangle(api, 50, 20);
    // Inserted before placing, since placing regenerates the content of the page that holds it.
    api.FPDFPage_InsertObject(page->get(), rectangle);
    const PageFrame frame = page_geometry(api, page->get());
    ASSERT_TRUE(place_new_object(api, page->get(), frame, rectangle, 100, 200).has_value());

    // Rendered at the displayed size, so one pixel is one point.
    const int width = static_cast<int>(frame.displayed_width());
    const int height = static_cast<int>(frame.displayed_height());
    const InkBox ink = ink_box(testing::render_page_pixels(api, page->get(), width, height));
    EXPECT_NEAR(ink.left, 100, 1);
    EXPECT_NEAR(ink.right, 150, 1);
    // Bitmap rows count down from the top: 200 up from the bottom is row height − 200, and the top
    // edge, 20 higher, is height − 220.
    EXPECT_NEAR(ink.bottom, height - 200, 1);
    EXPECT_NEAR(ink.top, height - 220, 1);
  }
}

TEST(PlaceNewObject, CountsFromTheVisibleArea) {
  // The crop box's lower-left (10, 20) is where placement counts from, so placing at (10, 20)
  // lands at (20, 40).
  auto document = testing::open_test_page({.extra = "/CropBox [10 20 612 792]"});
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT rectangle = new_rectangle(api, 30, 30);
  api.FPDFPage_InsertObject(page->get(), rectangle);
  ASSERT_TRUE(place_new_object(api, page->get(), page_geometry(api, page->get()), rectangle, 10, 20));
  const auto box = page_object_bounds(api, rectangle);
  EXPECT_NEAR(box->left, 20, 1e-3);
  EXPECT_NEAR(box->bottom, 40, 1e-3);
}

TEST(PlaceNewObject, NonFinitePositionChangesNothing) {
  // Rotated so a refusal is checked where placement would otherwise turn the object first.
  auto document = testing::open_test_page({.rotate = 90});
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT rectangle = new_rectangle(api, 30, 10);
  api.FPDFPage_InsertObject(page->get(), rectangle);
  // One NaN x, one infinite y.
  for (auto [x, y] : {std::pair{kNaN, 1.0f}, std::pair{1.0f, kInf}}) {
    auto placed = place_new_object(api, page->get(), page_geometry(api, page->get()), rectangle, x, y);
    ASSERT_FALSE(placed.has_value());
    EXPECT_EQ(placed.error().display(), "положение должно быть конечным числом");
    const auto box = page_object_bounds(api, rectangle);
    // Width 30 at left 0 shows the object was neither turned nor moved.
    EXPECT_FLOAT_EQ(box->width(), 30);
    EXPECT_FLOAT_EQ(box->left, 0);
  }
}

struct ResizePageObject : ::testing::Test {
  void SetUp() override {
    // Object 0 is a rectangle at (40, 60), 100 x 50; object 1 a filled path from (10, 10) to (110,
    // 10), of zero height.
    document =
        testing::open_test_page({.content = "0 0 0 rg 40 60 100 50 re f\n0 0 0 rg 10 10 m 110 10 l f\n"});
  }
  std::unique_ptr<OwnedDocument> document;
};

TEST_F(ResizePageObject, KeepsTheLowerLeftCorner) {
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT box_object = api.FPDFPage_GetObject(page->get(), 0);
  // Width doubles (sx 2), height stays 50 (sy 1).
  ASSERT_TRUE(resize_page_object(api, page->get(), box_object, 200, 50).has_value());
  const auto box = page_object_bounds(api, box_object);
  EXPECT_NEAR(box->left, 40, 1e-3);
  EXPECT_NEAR(box->bottom, 60, 1e-3);
  EXPECT_NEAR(box->width(), 200, 1e-3);
  EXPECT_NEAR(box->height(), 50, 1e-3);
}

TEST_F(ResizePageObject, AFlatSideKeepsItsSize) {
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT line = api.FPDFPage_GetObject(page->get(), 1);
  ASSERT_FLOAT_EQ(page_object_bounds(api, line)->height(), 0);
  // Height 0 makes sy 1, so the asked 10 is ignored.
  ASSERT_TRUE(resize_page_object(api, page->get(), line, 200, 10).has_value());
  const auto box = page_object_bounds(api, line);
  EXPECT_NEAR(box->width(), 200, 1e-3);
  EXPECT_FLOAT_EQ(box->height(), 0);
  // Its own height of 0 is accepted back, as an undo sends it.
  EXPECT_TRUE(resize_page_object(api, page->get(), line, 100, 0).has_value());
}

TEST_F(ResizePageObject, RefusesSizesThatAreNotPositiveNumbers) {
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  auto page = open_page(lock, document->loaded(), 0);
  FPDF_PAGEOBJECT box_object = api.FPDFPage_GetObject(page->get(), 0);
  FPDF_PAGEOBJECT line = api.FPDFPage_GetObject(page->get(), 1);
  // A wanted size is no fault of the file: the message alone, naming the side.
  const std::tuple<float, float, const char*> sizes[] = {{0, 50, "width = 0"},
                                                         {100, 0, "height = 0"},
                                                         {-5, 50, "width = -5"},
                                                         {kNaN, 50, "width = nan"},
                                                         {100, kInf, "height = inf"}};
  // Each is refused before any matrix is applied, so the box checked after the loop is still 100 x
  // 50.
  for (auto [w, h, named] : sizes) {
    auto resized = resize_page_object(api, page->get(), box_object, w, h);
    ASSERT_FALSE(resized.has_value()) << w << " x " << h;
    EXPECT_EQ(resized.error().display(), std::string("размер должен быть больше нуля: ") + named);
    EXPECT_EQ(resized.error().kind(), CoreErrorKind::Unsupported);
  }
  // Even a flat side refuses a NaN, since finiteness is checked before flatness.
  EXPECT_FALSE(resize_page_object(api, page->get(), line, 100, kNaN).has_value());
  const auto box = page_object_bounds(api, box_object);
  EXPECT_FLOAT_EQ(box->width(), 100);
  EXPECT_FLOAT_EQ(box->height(), 50);
}

}  // namespace
}  // namespace tavorin::pdf
