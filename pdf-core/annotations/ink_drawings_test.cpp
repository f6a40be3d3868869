/*
 * Tests add_ink end to end: each test builds a small PDF, draws inks on it under the lock, saves
 * it and reads the annotations back from the saved bytes. Between them they check which strokes
 * are dropped, the print flag, an ink of many strokes, the rectangle margin, opacity, the mapping
 * through a rotated and offset page, list order and the wording of refusals. The last test renders
 * the saved file with the engine and with poppler and measures the pixels.
 */
#include "annotations/ink_drawings.h"

#include <gtest/gtest.h>

#include "plan/plan_opacity.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::make_pdf;
using testing::TestPage;

// Builds the PDF bytes for `pages` and opens them as a document the test owns.
std::unique_ptr<OwnedDocument> open_pages(const std::vector<TestPage>& pages) {
  return testing::open_built_pdf(make_pdf(pages));
}

// The lock is taken only for this call, since add_ink must run with it held; the result comes back
// unchanged so that tests can inspect a refusal.
std::expected<void, CoreError> draw(OwnedDocument& document, const std::vector<Ink>& inks) {
  PdfiumLock lock;
  return add_ink(lock, document.loaded_mut(), inks);
}

// Draws, saves and reads the annotations of `page` back from the saved file.
testing::SavedAnnotations draw_and_reopen(const std::vector<TestPage>& pages, const std::vector<Ink>& inks,
                                          std::uint32_t page = 0) {
  auto document = open_pages(pages);
  auto drawn = draw(*document, inks);
  // A failed drawing stops the test here with the error's text, before anything is saved.
  if (!drawn) throw std::runtime_error(drawn.error().display());
  return testing::save_and_read_annotations(*document, page);
}

// Page 0 in colour (200, 20, 20); by default width 2 and opacity 1, which is opaque, so no "/GS
// gs" line is written.
Ink stroke_ink(std::vector<InkStroke> strokes, float width = 2, float opacity = 1) {
  return Ink{
      .page = 0, .strokes = std::move(strokes), .color = {200, 20, 20}, .width = width, .opacity = opacity};
}

constexpr int kInkSubtype = 15;

TEST(InkDrawings, StrokesOfFewerThanTwoPointsAreDropped) {
  // An empty stroke and a one-point stroke both fall below two points, so add_one_ink returns
  // before it creates an annotation.
  auto nothing = draw_and_reopen({TestPage{}}, {stroke_ink({{}, {{0.5f, 0.5f}}})});
  EXPECT_TRUE(nothing.annotations.empty());

  // Only the two-point stroke is kept, giving an ink list of one entry; Contents stays empty
  // because add_one_ink never writes it.
  auto one = draw_and_reopen({TestPage{}}, {stroke_ink({{{0.5f, 0.5f}}, {{0.1f, 0.1f}, {0.2f, 0.2f}}})});
  ASSERT_EQ(one.annotations.size(), 1u);
  EXPECT_EQ(one.annotations[0].subtype, kInkSubtype);
  ASSERT_EQ(one.annotations[0].ink_list.size(), 1u);
  EXPECT_TRUE(one.annotations[0].has_appearance);
  EXPECT_TRUE(one.annotations[0].contents.empty());
}

// Printed with the page like every other mark.
TEST(InkDrawings, InksArePrinted) {
  auto drawn = draw_and_reopen({TestPage{}}, {stroke_ink({{{0.1f, 0.1f}, {0.2f, 0.2f}}})});
  ASSERT_EQ(drawn.annotations.size(), 1u);
  EXPECT_EQ(drawn.annotations[0].flags & 4, 4);
}

// Tens of thousands of strokes in one ink are drawn and listed whole (the
// time they take is measured by bench/inks, which once showed it growing
// with the square of the stroke count).
TEST(InkDrawings, AnInkOfManyStrokesKeepsEveryStroke) {
  constexpr int kStrokes = 20000;
  std::vector<InkStroke> strokes;
  for (int i = 0; i < kStrokes; ++i) {
    // The multipliers 37 and 91 spread the strokes over up to 1000 positions per axis inside
    // 0.05..0.95, so every point stays on the page; for example i = 1 gives x = 0.05 + 0.9 * 0.037
    // = 0.0833.
    const float x = 0.05f + 0.9f * static_cast<float>((i * 37) % 1000) / 1000;
    const float y = 0.05f + 0.9f * static_cast<float>((i * 91) % 1000) / 1000;
    strokes.push_back({{x, y}, {x + 0.01f, y + 0.005f}, {x + 0.02f, y}});
  }
  // Opacity 0.5 makes the appearance go through the "/GS gs" branch as well.
  auto drawn = draw_and_reopen({TestPage{}}, {stroke_ink(strokes, 1, 0.5f)});
  ASSERT_EQ(drawn.annotations.size(), 1u);
  EXPECT_EQ(drawn.annotations[0].ink_list.size(), static_cast<std::size_t>(kStrokes));
  // Every stroke is its own polyline in the drawing, stroked on its own.
  const std::string& appearance = drawn.annotations[0].appearance;
  std::size_t strokes_drawn = 0;
  // Each stroke's last point line ends in "\n" and is followed by "S\n", so "\nS\n" appears
  // exactly once per stroke; searching again from at + 1 finds the next one.
  for (std::size_t at = appearance.find("\nS\n"); at != std::string::npos;
       at = appearance.find("\nS\n", at + 1)) {
    ++strokes_drawn;
  }
  EXPECT_EQ(strokes_drawn, static_cast<std::size_t>(kStrokes));
  testing::TempDir dir;
  testing::write_file(dir / "ink.pdf", std::string(drawn.bytes.begin(), drawn.bytes.end()));
  // An empty result means qpdf reported nothing about the saved file.
  EXPECT_EQ(testing::qpdf_problems(dir / "ink.pdf"), "");
}

TEST(InkDrawings, RectangleKeepsAMarginOfTheWidthButAtLeastOnePoint) {
  struct Case {
    float width;
    float margin;
  };
  // The margin is max(width, 1): width 0 and 0.5 both give 1, and 2.5 gives 2.5; with width 0 the
  // left edge is 153 - 1 = 152.
  for (const Case c : {Case{0, 1}, Case{0.5f, 1}, Case{2.5f, 2.5f}}) {
    // 612 x 792 page: (0.25, 0.5) -> (153, 396), (0.5, 0.75) -> (306, 594).
    auto drawn = draw_and_reopen({TestPage{}}, {stroke_ink({{{0.25f, 0.5f}, {0.5f, 0.75f}}}, c.width)});
    ASSERT_EQ(drawn.annotations.size(), 1u);
    const PdfRect& a = drawn.annotations[0].rect;
    EXPECT_FLOAT_EQ(a.left, 153 - c.margin) << c.width;
    EXPECT_FLOAT_EQ(a.bottom, 396 - c.margin) << c.width;
    EXPECT_FLOAT_EQ(a.right, 306 + c.margin) << c.width;
    EXPECT_FLOAT_EQ(a.top, 594 + c.margin) << c.width;
  }
}

TEST(InkDrawings, OpacityBecomesTheStrokeAndAnnotationAlpha) {
  struct Case {
    float opacity;
    unsigned alpha;
  };
  // Opacities outside 0..1 clamp, so 1.5 gives 255 and -1 gives 0; the opacity read back is alpha
  // / 255, for example 128 / 255 ≈ 0.502.
  for (const Case c : {Case{0.5f, 128}, Case{1.5f, 255}, Case{-1, 0}, Case{1, 255}}) {
    EXPECT_EQ(opacity_to_alpha(c.opacity), c.alpha) << c.opacity;
    auto drawn = draw_and_reopen({TestPage{}}, {stroke_ink({{{0.1f, 0.1f}, {0.2f, 0.2f}}}, 2, c.opacity)});
    ASSERT_EQ(drawn.annotations.size(), 1u);
    EXPECT_FLOAT_EQ(drawn.annotations[0].opacity, static_cast<float>(c.alpha) / 255) << c.opacity;
  }
}

TEST(InkDrawings, PointsFollowThePageRotationAndOrigin) {
  // Unrotated 200 x 100 with its visible area starting at (10, 20); shown turned by 90 degrees.
  const TestPage page{.media_box = "10 20 210 120", .rotate = 90};
  // At 90 degrees with gw 200, gh 100, ox 10 and oy 20, the point (0, 0) maps to (210 - 0 * 200, 0
  // * 100 + 20) = (210, 20), and (1, 0) maps to (210, 1 * 100 + 20) = (210, 120).
  auto drawn = draw_and_reopen({page}, {stroke_ink({{{0, 0}, {1, 0}}})});
  ASSERT_EQ(drawn.annotations.size(), 1u);
  ASSERT_EQ(drawn.annotations[0].ink_list.size(), 1u);
  const auto& points = drawn.annotations[0].ink_list[0];
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].x, 210);  // (ox + gw, oy)
  EXPECT_FLOAT_EQ(points[0].y, 20);
  EXPECT_FLOAT_EQ(points[1].x, 210);  // (ox + gw, oy + gh)
  EXPECT_FLOAT_EQ(points[1].y, 120);
}

TEST(InkDrawings, EachItemIsItsOwnAnnotationInListOrder) {
  Ink first = stroke_ink({{{0.1f, 0.1f}, {0.2f, 0.2f}}});
  // The two items have different stroke counts, and the counts of their ink lists show which
  // annotation came first.
  Ink second = stroke_ink({{{0.6f, 0.6f}, {0.7f, 0.7f}}, {{0.8f, 0.1f}, {0.9f, 0.1f}}});
  second.color = {0, 0, 255};
  auto drawn = draw_and_reopen({TestPage{}}, {first, second});
  ASSERT_EQ(drawn.annotations.size(), 2u);
  EXPECT_EQ(drawn.annotations[0].ink_list.size(), 1u);
  EXPECT_EQ(drawn.annotations[1].ink_list.size(), 2u);
}

TEST(InkDrawings, RefusalsAreWordedAsTheirs) {
  auto document = open_pages({TestPage{}});
  // A negative width is refused before any page is opened, and the error's kind is Unsupported.
  auto negative = draw(*document, {stroke_ink({{{0.1f, 0.1f}, {0.2f, 0.2f}}}, -1)});
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().kind(), CoreErrorKind::Unsupported);
  EXPECT_EQ(negative.error().display(), "толщина линии должна быть конечным числом не меньше нуля");

  Ink elsewhere = stroke_ink({{{0.1f, 0.1f}, {0.2f, 0.2f}}});
  // Page 3 does not exist in a one-page document; the message shows it one-based against the page
  // count.
  elsewhere.page = 3;
  auto missing = draw(*document, {elsewhere});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CoreErrorKind::NoSuchPage);
  EXPECT_EQ(missing.error().display(), "страница 4 не существует (в документе 1)");
}

// How many pixels are within `tolerance` of `color` in every channel.
std::size_t count_near(const testing::RgbImage& image, std::array<std::uint8_t, 3> color, int tolerance) {
  std::size_t n = 0;
  // The loop steps 3 bytes per pixel, and the bound i + 2 < size leaves out any trailing partial
  // pixel.
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
    bool near = true;
    for (std::size_t c = 0; c < 3; ++c) near = near && std::abs(image.rgb[i + c] - color[c]) <= tolerance;
    n += near;
  }
  return n;
}

// A thick stroke across a white page: both our engine and another reader draw
// a line of the ink's colour, not a filled block, half transparent at 0.5.
TEST(InkDrawings, SavedStrokeShowsAsALineInEveryReader) {
  // On a 200 x 100 page the line runs from x 20 to x 180 at mid-height, 6 points thick, with its
  // rectangle grown by a margin of 6.
  const Ink ink = stroke_ink({{{0.1f, 0.5f}, {0.9f, 0.5f}}}, 6, 0.5f);
  auto drawn = draw_and_reopen({TestPage{.media_box = "0 0 200 100"}}, {ink});
  testing::TempDir dir;
  testing::write_file(dir / "ink.pdf", std::string(drawn.bytes.begin(), drawn.bytes.end()));
  for (const auto& picture : {testing::render_with_engine(dir / "ink.pdf", 0, 72),
                              testing::render_with_poppler(dir / "ink.pdf", 0, 72)}) {
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 200);
    const auto mid = picture->at_fraction(0.5, 0.5);  // half of (200, 20, 20) over white
    EXPECT_NEAR(mid[0], 227, 3);
    EXPECT_NEAR(mid[1], 137, 3);
    // Both points lie well outside the line's 3-point half-width and outside its rectangle: one is
    // 30 points away across it, the other at x 4, beyond its end.
    EXPECT_EQ(picture->at_fraction(0.5, 0.8), (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(picture->at_fraction(0.02, 0.5), (std::array<std::uint8_t, 3>{255, 255, 255}));
    // About 160 x 6 points of line, far from the 172 x 18 box around it.
    const std::size_t inked = count_near(*picture, {227, 137, 137}, 12);
    // About 960 pixels are expected; the bounds allow for antialiased edges and line ends, while a
    // filled 172 x 18 box, about 3096 pixels, would exceed the upper bound.
    EXPECT_GT(inked, 700u);
    EXPECT_LT(inked, 1300u);
  }
}

}  // namespace
}  // namespace tavorin::pdf
