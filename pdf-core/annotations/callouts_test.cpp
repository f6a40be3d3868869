#include "annotations/callouts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "annotations/callout_appearance.h"
#include "testing/document_probe.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::make_pdf;
using testing::TestPage;

constexpr int kFreeTextSubtype = 3;
constexpr int kInkSubtype = 15;

// Places, saves and reads the page's annotations back from the saved file.
testing::SavedAnnotations place_and_reopen(const TestPage& page, const std::vector<Callout>& callouts) {
  auto document = testing::open_built_pdf(make_pdf({page}));
  {
    PdfiumLock lock;
    auto placed = add_callout(lock, document->loaded_mut(), callouts);
    if (!placed) throw std::runtime_error(placed.error().display());
  }
  return testing::save_and_read_annotations(*document, 0);
}

// A 200 x 100 page with a box from (20, 40) to (80, 60).
const TestPage kPage{.media_box = "0 0 200 100"};
Callout box_callout(std::string contents, std::optional<PlanPoint> tip = std::nullopt) {
  return Callout{.page = 0,
                 .x = 0.1f,
                 .y = 0.4f,
                 .width = 0.3f,
                 .height = 0.2f,
                 .tip = tip,
                 .color = {214, 40, 32},
                 .contents = std::move(contents)};
}

TEST(Callouts, BlankTextWithoutTipAddsNothing) {
  EXPECT_TRUE(place_and_reopen(kPage, {box_callout(" \n\t\u00a0")}).annotations.empty());
}

TEST(Callouts, BlankTextWithTipKeepsItsBoxAndArrow) {
  auto placed = place_and_reopen(kPage, {box_callout("  \n", PlanPoint{0.9f, 0.5f})});
  ASSERT_EQ(placed.annotations.size(), 2u);
  EXPECT_EQ(placed.annotations[0].subtype, kFreeTextSubtype);
  EXPECT_EQ(placed.annotations[0].contents, "  \n");  // as given, not trimmed
  EXPECT_EQ(placed.annotations[1].subtype, kInkSubtype);
}

TEST(Callouts, BoxRectangleColourAndText) {
  auto placed = place_and_reopen(kPage, {box_callout("Проверить подпись")});
  ASSERT_EQ(placed.annotations.size(), 1u);
  const auto& box = placed.annotations[0];
  EXPECT_EQ(box.subtype, kFreeTextSubtype);
  EXPECT_FLOAT_EQ(box.rect.left, 20);
  EXPECT_FLOAT_EQ(box.rect.bottom, 40);
  EXPECT_FLOAT_EQ(box.rect.right, 80);
  EXPECT_FLOAT_EQ(box.rect.top, 60);
  EXPECT_FLOAT_EQ(box.opacity, 1);  // callouts carry no opacity
  EXPECT_EQ(box.contents, "Проверить подпись");
  EXPECT_TRUE(box.has_appearance);
  EXPECT_FALSE(box.default_appearance.empty());
}

// Printed with the page like every other mark: both the box and its arrow.
TEST(Callouts, BoxAndArrowArePrinted) {
  auto placed = place_and_reopen(kPage, {box_callout("Печать", PlanPoint{0.9f, 0.5f})});
  ASSERT_EQ(placed.annotations.size(), 2u);
  for (const auto& annotation : placed.annotations) EXPECT_EQ(annotation.flags & 4, 4) << annotation.subtype;
}

TEST(Callouts, ZeroWidthGivesAOnePointBox) {
  Callout thin = box_callout("x");
  thin.width = 0;
  auto placed = place_and_reopen(kPage, {thin});
  ASSERT_EQ(placed.annotations.size(), 1u);
  EXPECT_FLOAT_EQ(placed.annotations[0].rect.width(), 1);
}

TEST(Callouts, ArrowStartsAtTheNearestPointOfTheBox) {
  struct Case {
    PlanPoint tip;  // fractions of the 200 x 100 page
    bool arrow;
    FS_POINTF start;
  };
  const Case cases[] = {
      {{0.2f, 0.5f}, false, {}},        // inside the box
      {{0.4025f, 0.5f}, false, {}},     // 0.5 pt right of the box
      {{0.41f, 0.5f}, true, {80, 50}},  // 2 pt right, level with the tip
      {{0.05f, 0.9f}, true, {20, 60}},  // above and to the left: the upper-left corner
  };
  for (const auto& c : cases) {
    auto placed = place_and_reopen(kPage, {box_callout("note", c.tip)});
    ASSERT_EQ(placed.annotations.size(), c.arrow ? 2u : 1u) << c.tip.x;
    if (!c.arrow) continue;
    const auto& arrow = placed.annotations[1];
    ASSERT_EQ(arrow.ink_list.size(), 3u);  // the line and two barbs
    EXPECT_NEAR(arrow.ink_list[0][0].x, c.start.x, 0.01) << c.tip.x;
    EXPECT_NEAR(arrow.ink_list[0][0].y, c.start.y, 0.01) << c.tip.x;
    for (const auto& stroke : arrow.ink_list) {
      EXPECT_NEAR(stroke.back().x, c.tip.x * 200, 0.01);
      EXPECT_NEAR(stroke.back().y, c.tip.y * 100, 0.01);
    }
    // Barbs are 9 pt long.
    const float dx = arrow.ink_list[1][0].x - arrow.ink_list[1][1].x;
    const float dy = arrow.ink_list[1][0].y - arrow.ink_list[1][1].y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 9, 0.01);
  }
}

TEST(Callouts, OnATurnedPageTheBoxTurnsWithIt) {
  // Unrotated 100 x 200 shown as 200 x 100 (turned by 90 degrees).
  auto placed = place_and_reopen(TestPage{.media_box = "0 0 100 200", .rotate = 90}, {box_callout("x")});
  ASSERT_EQ(placed.annotations.size(), 1u);
  const auto& box = placed.annotations[0];
  EXPECT_FLOAT_EQ(box.rect.right - box.rect.left, 20);  // the shown height
  EXPECT_FLOAT_EQ(box.rect.top - box.rect.bottom, 60);  // the shown width
  // Shown (20, 40) is unrotated (100 - 40, 20): the box spans x 40..60, y 20..80.
  EXPECT_FLOAT_EQ(box.rect.left, 40);
  EXPECT_FLOAT_EQ(box.rect.bottom, 20);
}

TEST(Callouts, APageThatIsNotThereIsNamedFromOne) {
  auto document = testing::open_built_pdf(make_pdf({kPage}));
  Callout elsewhere = box_callout("x");
  elsewhere.page = 5;
  PdfiumLock lock;
  auto placed = add_callout(lock, document->loaded_mut(), std::vector<Callout>{elsewhere});
  ASSERT_FALSE(placed);
  EXPECT_EQ(placed.error().kind(), CoreErrorKind::NoSuchPage);
  EXPECT_EQ(placed.error().display(), "страница 6 не существует (в документе 1)");
}

std::size_t count_where(const testing::RgbImage& image, int x0, int y0, int x1, int y1, auto predicate) {
  std::size_t n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                              static_cast<std::size_t>(x)) *
                             3;
      n += predicate(image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]);
    }
  }
  return n;
}

// Another reader shows the box as the page does: white inside a thin frame
// of the callout's colour, with the Russian text's glyphs in dark grey, and
// the arrow beside it.
TEST(Callouts, SavedCalloutShowsItsTextAndArrowInEveryReader) {
  auto placed = place_and_reopen(kPage, {box_callout("Проверить подпись", PlanPoint{0.9f, 0.1f})});
  testing::TempDir dir;
  testing::write_file(dir / "callout.pdf", std::string(placed.bytes.begin(), placed.bytes.end()));
  for (const auto& picture : {testing::render_with_engine(dir / "callout.pdf", 0, 144),
                              testing::render_with_poppler(dir / "callout.pdf", 0, 144)}) {
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 400);
    // The box lies at pixels x 40..160, y 80..120 (from the top).
    const auto dark = [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; };
    const auto framed = [](int r, int g, int b) { return r > 170 && g < 110 && b < 110; };
    const auto white = [](int r, int g, int b) { return r > 245 && g > 245 && b > 245; };
    EXPECT_GT(count_where(*picture, 44, 84, 156, 116, dark), 150u);    // glyphs drawn
    EXPECT_GT(count_where(*picture, 44, 84, 156, 116, white), 2000u);  // not a filled block
    EXPECT_LT(count_where(*picture, 44, 84, 156, 116, framed), 50u);
    EXPECT_GT(count_where(*picture, 38, 78, 162, 122, framed), 300u);  // the frame
    // The arrow's end near the tip (180, 10 pt from the bottom).
    EXPECT_GT(count_where(*picture, 340, 160, 370, 185, framed), 10u);
  }
}

TEST(Callouts, WithoutAFontOnlyTheBoxIsDrawn) {
  const PlanPageFrame page{0, 200, 100, 200, 100, {}};
  const std::string box = callout_appearance(nullptr, "text", ShownBox{20, 40, 60, 20}, {214, 40, 32}, page);
  EXPECT_NE(box.find("re f"), std::string::npos);  // white inside
  EXPECT_NE(box.find("re S"), std::string::npos);  // the frame
  EXPECT_EQ(box.find(" cm 0 0"), std::string::npos);
  EXPECT_EQ(box.find("W n"), std::string::npos);  // no text, so no clip for it
}

TEST(Callouts, TextWrapsAtSpacesAndBreaksLongWords) {
  auto font = OutlineFont::load_default();
  ASSERT_TRUE(font.has_value()) << font.error();
  const float m = font->advance(U'm') * kCalloutFontSize;
  const auto lines = wrap_callout_text(*font, U"mm mm mmmmmmm\n\nmm", m * 5.5f);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], U"mm mm");
  EXPECT_EQ(lines[1], U"mmmmm");
  EXPECT_EQ(lines[2], U"mm");
  EXPECT_EQ(lines[3], U"");
  EXPECT_EQ(lines[4], U"mm");
}

}  // namespace
}  // namespace tavorin::pdf
