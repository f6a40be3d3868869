/*
 * Tests render_page_into and render_page_bitmap on pages built in memory and on fixtures: image
 * size, pixel order, rotation, the bitmap side cap, regions that match the full image,
 * transparency outside the page image, errors and time limits. render_over_garbage first fills the
 * buffer with a marker byte, so any pixel the render left untouched would show.
 */
#include "render/page_render.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::BuiltPage;

// A letter page, red in its lower-left quarter, and the same page turned by
// 90 degrees, and a needle-thin tall page.
std::unique_ptr<OwnedDocument> quarter_document() {
  testing::PdfBuilder pdf;
  BuiltPage quarter;
  // The rectangle is 306 by 396 points from the origin, which is the lower-left quarter of the
  // letter page.
  quarter.content = "1 0 0 rg 0 0 306 396 re f\n";
  BuiltPage turned = quarter;
  turned.extra = "/Rotate 90";
  BuiltPage needle;
  // The page is 3 points wide and 14400 tall, so a width request would make a bitmap taller than
  // allowed.
  needle.media_box = "0 0 3 14400";
  const auto tree = testing::add_page_tree(pdf, {quarter, turned, needle});
  return testing::open_built_pdf(pdf.finish(tree.catalog));
}

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixel_at(const RenderedBitmap& bitmap, std::uint32_t x, std::uint32_t y) {
  // Rows are width times 4 bytes apart, with no padding.
  const std::size_t at = (std::size_t{y} * bitmap.width + x) * 4;
  return {bitmap.pixels[at], bitmap.pixels[at + 1], bitmap.pixels[at + 2], bitmap.pixels[at + 3]};
}

// Renders into a buffer full of a marker byte, so leftovers would show.
RenderedBitmap render_over_garbage(const OwnedDocument& document, std::uint32_t page, SizeRequest request) {
  RenderedBitmap result;
  auto size = render_page_into(document, page, request, [&](std::uint32_t w, std::uint32_t h) {
    result.pixels.assign(std::size_t{w} * h * 4, 0xAB);
    return result.pixels.data();
  });
  EXPECT_TRUE(size.has_value()) << size.error().display();
  if (size) result.width = size->width, result.height = size->height;
  return result;
}

constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kNothing{0, 0, 0, 0};

TEST(RenderPage, WholePagesComeOutAsOpaqueRgbaRowsFromTheTop) {
  auto document = quarter_document();
  ASSERT_TRUE(document);
  const RenderedBitmap page = render_over_garbage(*document, 0, WidthRequest{1000});
  ASSERT_EQ(page.width, 1000u);
  // 792 / 612 × 1000 = 1294.1, so the bitmap has 1294 rows.
  ASSERT_EQ(page.height, 1294u);
  ASSERT_EQ(page.pixels.size(), 1000u * 1294u * 4u);
  // Row 1280 of 1294, column 10, lies inside the red quarter, which covers x below 500 and the
  // rows from about 647 down.
  EXPECT_EQ(pixel_at(page, 10, 1280), kRed);   // lower left
  EXPECT_EQ(pixel_at(page, 990, 10), kWhite);  // upper right
  // Every alpha byte is 255: the marker byte is gone and the page image is opaque.
  for (std::size_t i = 3; i < page.pixels.size(); i += 4) ASSERT_EQ(page.pixels[i], 255) << i;

  // Turned by 90 degrees clockwise, the red quarter is at the upper left.
  const RenderedBitmap turned = render_over_garbage(*document, 1, WidthRequest{792});
  ASSERT_EQ(turned.width, 792u);
  // A 90-degree turn swaps the sides, giving 792 wide and 612 tall at scale 1.
  ASSERT_EQ(turned.height, 612u);
  EXPECT_EQ(pixel_at(turned, 10, 10), kRed);
  EXPECT_EQ(pixel_at(turned, 780, 600), kWhite);

  // The needle page is bounded by its height.
  const RenderedBitmap needle = render_over_garbage(*document, 2, WidthRequest{1240});
  EXPECT_EQ(needle.height, kMaxBitmapSide);
  // The height hits kMaxBitmapSide, and the width, scaled with it, is expected to come out at 3
  // pixels.
  EXPECT_EQ(needle.width, 3u);
}

TEST(RenderPage, ARegionIsTheSamePixelsAsTheFullImage) {
  auto document = testing::open_fixture("pdflatex-image.pdf");
  ASSERT_TRUE(document);
  auto full = render_page_bitmap(*document, 0, WidthRequest{1000});
  ASSERT_TRUE(full.has_value());
  // A 300 by 200 window at (100, 50) of the 1000-wide page image is compared pixel for pixel with
  // that part of the full render.
  const RegionRequest region{1000, 100, 50, 300, 200};
  const RenderedBitmap piece = render_over_garbage(*document, 0, region);
  ASSERT_EQ(piece.width, 300u);
  ASSERT_EQ(piece.height, 200u);
  std::size_t differing = 0;
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 300; ++x)
      differing += pixel_at(piece, x, y) != pixel_at(*full, x + 100, y + 50);
  }
  EXPECT_EQ(differing, 0u);
}

TEST(RenderPage, RegionPixelsOutsideThePageImageAreClear) {
  auto document = quarter_document();
  ASSERT_TRUE(document);
  // The window starts 100 pixels left of the page image and 700 rows down, so its first 100
  // columns lie outside the page.
  const RenderedBitmap left = render_over_garbage(*document, 0, RegionRequest{612, -100, 700, 300, 200});
  ASSERT_EQ(left.width, 300u);
  ASSERT_EQ(left.height, 200u);
  EXPECT_EQ(pixel_at(left, 99, 10), kNothing);
  // Column 100 is the page's first column, and row 710 lies in its lower half, which is red at the
  // left.
  EXPECT_EQ(pixel_at(left, 100, 10), kRed);
  EXPECT_EQ(pixel_at(left, 150, 150), kNothing);  // below the page image (792 rows)

  // Windows far right of the page, at the most negative x and at the largest y still give a full
  // 64 by 64 picture of zero bytes.
  for (RegionRequest outside :
       {RegionRequest{612, 5000, 0, 64, 64}, RegionRequest{612, -2147483647 - 1, 0, 64, 64},
        RegionRequest{612, 0, 2147483647, 64, 64}}) {
    const RenderedBitmap empty = render_over_garbage(*document, 0, outside);
    ASSERT_EQ(empty.width, 64u);
    EXPECT_TRUE(std::all_of(empty.pixels.begin(), empty.pixels.end(), [](std::uint8_t b) { return b == 0; }));
  }
}

TEST(RenderPage, FaultsAnswerErrors) {
  auto document = quarter_document();
  ASSERT_TRUE(document);
  EXPECT_TRUE(render_page_bitmap(*document, 2, WidthRequest{10}).has_value());
  // Both 3, the count itself, and the largest index fail, with the page count given in the error.
  for (std::uint32_t index : {3u, 4294967295u}) {
    auto missing = render_page_bitmap(*document, index, WidthRequest{100});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), CoreError::no_such_page(index, 3));
  }
  // No memory for the picture: an engine error, nothing drawn.
  auto refused = render_page_into(*document, 0, WidthRequest{100}, [](std::uint32_t, std::uint32_t) {
    return static_cast<std::uint8_t*>(nullptr);
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind(), CoreErrorKind::Pdfium);
}

TEST(RenderPage, FormsAndLockedDocumentsRender) {
  for (auto [name, password] : {std::pair<const char*, const char*>{"libreoffice-form.pdf", nullptr},
                                {"pdflatex-forms.pdf", nullptr},
                                {"libreoffice-writer-password.pdf", "openpassword"}}) {
    auto document =
        testing::open_fixture(name, password ? std::optional<std::string>(password) : std::nullopt);
    ASSERT_TRUE(document);
    auto page = render_page_bitmap(*document, 0, WidthRequest{600});
    ASSERT_TRUE(page.has_value()) << name;
    const auto dark =
        std::count_if(page->pixels.begin(), page->pixels.end(), [](std::uint8_t b) { return b < 128; });
    // More than 100 bytes below 128 show that text or fields were drawn, not a blank page.
    EXPECT_GT(dark, 100) << name;  // something was drawn
  }
}

// A page of thousands of lines stroked with tiny dashes: a few kilobytes to
// read, seconds to draw (every dash is drawn on its own).
std::unique_ptr<OwnedDocument> slow_document(int lines) {
  testing::PdfBuilder pdf;
  BuiltPage slow;
  // With line width 0.2 and dashes 0.02 long, each line becomes thousands of dashes.
  slow.content = "0.2 w [0.02 0.02] 0 d\n";
  for (int i = 0; i < lines; ++i)
    slow.content += fmt::format("20 {} m 590 {} l S\n", 20 + i % 760, 20 + i % 760 + i % 7);
  BuiltPage plain;
  plain.content = "1 0 0 rg 0 0 306 396 re f\n";
  const auto tree = testing::add_page_tree(pdf, {slow, plain});
  return testing::open_built_pdf(pdf.finish(tree.catalog));
}

TEST(RenderPage, APagePastItsTimeLimitIsStoppedAndSaysSo) {
  // Drawn whole, the page takes a second or more on a fast machine: a limit
  // twenty times shorter is passed however fast the machine.
  const auto document = slow_document(20000);
  ASSERT_TRUE(document);
  // The message counts whole seconds, so the 50 ms limit reads as 0.
  const auto stopped = render_page_bitmap(*document, 0, WidthRequest{1000}, std::chrono::milliseconds(50));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind(), CoreErrorKind::Pdfium);
  EXPECT_EQ(stopped.error().display(), "ошибка PDFium: страница 1 рисуется дольше 0 с");
  // The engine is free again, and the next page draws.
  EXPECT_TRUE(render_page_bitmap(*document, 1, WidthRequest{100}, kPictureTimeLimit));
}

TEST(RenderPage, PagesDrawnByTheirTimeLimitAreTheSamePixels) {
  const auto quarter = quarter_document();
  ASSERT_TRUE(quarter);
  for (std::uint32_t page : {0u, 1u}) {
    for (const SizeRequest& request :
         {SizeRequest{WidthRequest{400}}, SizeRequest{RegionRequest{900, 100, 50, 300, 200}}}) {
      // With no limit and with a limit long enough, the pixels match for a plain page and a turned
      // page, both whole and as a region.
      const auto without = render_page_bitmap(*quarter, page, request);
      const auto timed = render_page_bitmap(*quarter, page, request, kPictureTimeLimit);
      ASSERT_TRUE(without && timed);
      EXPECT_EQ(timed->pixels, without->pixels) << page;
    }
  }
  for (const char* name : {"libreoffice-form.pdf", "annotated_pdf.pdf", "gnuplot-page41.pdf"}) {
    const auto document = testing::open_fixture(name);
    ASSERT_TRUE(document) << name;
    const auto without = render_page_bitmap(*document, 0, WidthRequest{600});
    const auto timed = render_page_bitmap(*document, 0, WidthRequest{600}, kPictureTimeLimit);
    ASSERT_TRUE(without && timed) << name;
    EXPECT_EQ(timed->pixels, without->pixels) << name;
  }
}

}  // namespace
}  // namespace tavorin::pdf
