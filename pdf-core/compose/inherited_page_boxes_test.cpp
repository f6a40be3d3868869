// Pages whose MediaBox and CropBox come from the page tree (/Pages) and do
// not start at 0 0 are read, drawn and edited exactly as the same page with
// boxes of its own. The fixture holds one page both ways: page 1 with its
// own boxes, page 2 inheriting them (see tests/fixtures/README.md).
#include <gtest/gtest.h>

#include <cmath>

#include "compose/save_plan.h"
#include "document/page_access.h"
#include "objects/describe_objects.h"
#include "render/page_render.h"
#include "search/page_text.h"
#include "search/text_search.h"
#include "signature/extracted_signature.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFixture = "inherited-page-boxes.pdf";
// Zero-based index of the fixture's page 1, which has boxes of its own.
constexpr std::uint32_t kOwnBoxes = 0;
// Zero-based index of the fixture's page 2, which inherits its boxes from /Pages.
constexpr std::uint32_t kInheritedBoxes = 1;
// The visible area of both pages: the CropBox [110 215 690 1030].
constexpr float kVisibleWidth = 580, kVisibleHeight = 815;

// Each search starts one past the last hit, so overlapping occurrences are counted too.
int count_of(const std::string& text, std::string_view word) {
  int count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(InheritedPageBoxes, ReadAsThePageWithItsOwnBoxes) {
  auto document = testing::open_fixture(kFixture);
  ASSERT_TRUE(document);
  {
    PdfiumLock lock;
    for (std::uint32_t index : {kOwnBoxes, kInheritedBoxes}) {
      auto page = open_page(lock, document->loaded(), index);
      ASSERT_TRUE(page.has_value());
      // Both pages must report the CropBox's lower-left corner (110, 215) as their origin, whether
      // they own the box or inherit it.
      const PageOrigin origin = page_origin(document->loaded().api(), page->get());
      EXPECT_EQ(origin.x, 110) << index;
      EXPECT_EQ(origin.y, 215) << index;
    }
  }
  const auto summary = document_summary(*document);
  ASSERT_TRUE(summary.has_value());
  for (const PageInfo& page : summary->pages) {
    // Summary sizes are those of the visible area, 690 − 110 by 1030 − 215, not of the MediaBox.
    EXPECT_FLOAT_EQ(page.width_pt, kVisibleWidth) << page.index;
    EXPECT_FLOAT_EQ(page.height_pt, kVisibleHeight) << page.index;
  }

  const auto own_text = extract_page_text(*document, kOwnBoxes);
  const auto inherited_text = extract_page_text(*document, kInheritedBoxes);
  ASSERT_TRUE(own_text.has_value() && inherited_text.has_value());
  ASSERT_FALSE(own_text->empty());
  EXPECT_EQ(*own_text, *inherited_text);

  const auto own_objects = list_page_objects(*document, kOwnBoxes, DescriptionDetail::Brief);
  const auto inherited_objects = list_page_objects(*document, kInheritedBoxes, DescriptionDetail::Brief);
  ASSERT_TRUE(own_objects.has_value() && inherited_objects.has_value());
  ASSERT_EQ(own_objects->size(), inherited_objects->size());
  for (std::size_t i = 0; i < own_objects->size(); ++i) {
    const PageObjectInfo &own = (*own_objects)[i], &inherited = (*inherited_objects)[i];
    EXPECT_EQ(own.x, inherited.x) << i;
    EXPECT_EQ(own.y, inherited.y) << i;
    EXPECT_EQ(own.width, inherited.width) << i;
    EXPECT_EQ(own.height, inherited.height) << i;
  }

  // Width 290 is half the visible width. Identical pixels show the inherited boxes shift nothing.
  const auto own_picture = render_page_bitmap(*document, kOwnBoxes, WidthRequest{290});
  const auto inherited_picture = render_page_bitmap(*document, kInheritedBoxes, WidthRequest{290});
  ASSERT_TRUE(own_picture.has_value() && inherited_picture.has_value());
  EXPECT_EQ(own_picture->pixels, inherited_picture->pixels);
}

// Search hits land where poppler puts the same words on both pages.
TEST(InheritedPageBoxes, SearchHitsAgreeWithPoppler) {
  auto document = testing::open_fixture(kFixture);
  ASSERT_TRUE(document);
  // The search covers the whole document with up to 100 hits; each hit is matched to its page
  // below.
  const auto hits = search_document_text(*document, "consetetur", {}, 100);
  const fs::path fixture = testing::fixture_pdf(kFixture);
  for (std::uint32_t index : {kOwnBoxes, kInheritedBoxes}) {
    std::vector<testing::PopplerWord> words;
    for (const auto& word : testing::words_with_poppler(fixture, static_cast<int>(index))) {
      // starts_with lets poppler words count even when they carry trailing characters after the
      // searched word.
      if (word.text.starts_with("consetetur")) words.push_back(word);
    }
    std::vector<SearchHit> on_page;
    for (const SearchHit& hit : hits) {
      if (hit.page == index) on_page.push_back(hit);
    }
    // Hits and words are paired by position, so their counts must match before comparing.
    ASSERT_EQ(on_page.size(), words.size()) << index;
    ASSERT_FALSE(words.empty());
    for (std::size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "page " << index << " hit " << i);
      // Poppler's word box spans the font's height, the engine's the letters.
      EXPECT_NEAR(on_page[i].x, words[i].left, 1.0f);
      EXPECT_NEAR(on_page[i].x + on_page[i].width, words[i].right, 4.0f);
      // Vertically, the engine's hit must lie within poppler's word box, with one point of slack
      // on each side.
      EXPECT_GE(on_page[i].y, words[i].bottom - 1.0f);
      EXPECT_LE(on_page[i].y + on_page[i].height, words[i].top + 1.0f);
    }
  }
}

class InheritedPageBoxesSaved : public ::testing::Test {
 protected:
  testing::TempDir dir;
  fs::path fixture = testing::fixture_pdf(kFixture);

  // EXPECT rather than ASSERT keeps the path returned, so later checks still run against whatever
  // was written.
  fs::path save(const EditPlan& plan, const StampSignatureMap& signatures = {}) {
    const fs::path out = dir / "out.pdf";
    auto saved = testing::save_plan_of(fixture, plan, out, signatures);
    EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().message());
    // An empty string means qpdf reported nothing wrong with the written file.
    EXPECT_EQ(testing::qpdf_problems(out), "");
    return out;
  }

  // Both pages of the saved file, drawn by the engine and by poppler (crop
  // box), are the same picture.
  void expect_pages_alike(const fs::path& out) {
    const auto own = testing::render_with_engine(out, kOwnBoxes, 48);
    const auto inherited = testing::render_with_engine(out, kInheritedBoxes, 48);
    ASSERT_TRUE(own && inherited);
    EXPECT_EQ(own->width, inherited->width);
    EXPECT_EQ(own->height, inherited->height);
    EXPECT_TRUE(own->rgb == inherited->rgb) << "the engine draws the pages apart";
    // The last argument renders poppler's pictures by the crop box, matching the engine's visible
    // frame.
    const auto own_poppler = testing::render_with_poppler(out, kOwnBoxes, 48, true);
    const auto inherited_poppler = testing::render_with_poppler(out, kInheritedBoxes, 48, true);
    ASSERT_TRUE(own_poppler && inherited_poppler);
    EXPECT_TRUE(own_poppler->rgb == inherited_poppler->rgb) << "poppler draws the pages apart";
  }

  PdfRect crop_box_of(const fs::path& out, int page) {
    PdfRect box;
    testing::inspect_page(out, page, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
      // A page with no visible box yields an empty rectangle, which fails the comparisons that
      // follow.
      box = visible_page_box(api, handle).value_or(PdfRect{});
    });
    return box;
  }
};

TEST_F(InheritedPageBoxesSaved, CoversNumbersAndStampsLandAlike) {
  EditPlan plan = testing::whole_document_plan(2);
  // Over the first "Lorem" (poppler: x 90.2..120.7, y 729.6..739.3 of the visible area).
  for (std::uint64_t page : {0, 1}) {
    // As fractions of the 580 × 815 visible area, the cover spans x 86..123 and y 726..742 points.
    // That encloses poppler's box for the first Lorem.
    plan.markups.push_back(Markup{MarkupKind::Cover,
                                  page,
                                  86 / kVisibleWidth,
                                  726 / kVisibleHeight,
                                  37 / kVisibleWidth,
                                  16 / kVisibleHeight,
                                  {255, 255, 255},
                                  1.0f});
    // Signature 7 is placed at x 0.6, y 0.3 and width 0.2 of the visible page, the same on both
    // pages.
    plan.stamps.push_back(Stamp{7, page, 0.6f, 0.3f, 0.2f, 0, 1});
  }
  plan.numbering = Numbering{NumberPlace::BottomRight, "Tavorin", 1, 0, 1, 14, 30, {200, 0, 0}};
  ExtractedSignature ink{{}, 40, 20, 1.0f};
  for (int i = 0; i < 40 * 20; ++i) ink.rgba.insert(ink.rgba.end(), {16, 24, 180, 255});
  const fs::path out = save(plan, {{7, &ink}});

  const std::string before = testing::text_with_poppler(fixture);
  const std::string after = testing::text_with_poppler(out);
  // Each page loses one Lorem under its cover and gains one Tavorin from its number.
  EXPECT_EQ(count_of(after, "Lorem"), count_of(before, "Lorem") - 2) << after;
  EXPECT_EQ(count_of(after, "Tavorin"), 2);
  // The number sits inside the visible area, 30 points from its bottom right corner.
  for (int page : {0, 1}) {
    bool found = false;
    for (const auto& word : testing::words_with_poppler(out, page)) {
      if (word.text != "Tavorin") continue;
      found = true;
      // The right edge sits 30 points from the visible right edge, at 580 − 30 = 550.
      EXPECT_NEAR(word.right, kVisibleWidth - 30, 2.0f) << page;
      EXPECT_GT(word.bottom, 25.0f) << page;
      EXPECT_LT(word.bottom, 32.0f) << page;
    }
    EXPECT_TRUE(found) << page;
  }
  expect_pages_alike(out);
}

TEST_F(InheritedPageBoxesSaved, CropCutsTheSameFrame) {
  EditPlan plan = testing::whole_document_plan(2);
  plan.crop = Crop{0.1f, 0.05f, 0.2f, 0.1f, false, 0, 1};
  const fs::path out = save(plan);
  // The inherited CropBox is cut by fractions of the 580 × 815 visible area: 58 (0.1) off the
  // left, 29 (0.05) off the right, 163 (0.2) off the top and 81.5 (0.1) off the bottom.
  const PdfRect expected{110 + 58, 215 + 81.5f, 690 - 29, 1030 - 163};
  for (int page : {0, 1}) {
    const PdfRect box = crop_box_of(out, page);
    EXPECT_NEAR(box.left, expected.left, 0.01f) << page;
    EXPECT_NEAR(box.bottom, expected.bottom, 0.01f) << page;
    EXPECT_NEAR(box.right, expected.right, 0.01f) << page;
    EXPECT_NEAR(box.top, expected.top, 0.01f) << page;
  }
  expect_pages_alike(out);
}

TEST_F(InheritedPageBoxesSaved, CropToContentFitsTheSameText) {
  EditPlan plan = testing::whole_document_plan(2);
  // With the flag set and every margin zero, the frame comes from the page's content rather than
  // from fixed margins.
  plan.crop = Crop{0, 0, 0, 0, true, 0, 1};
  const fs::path out = save(plan);
  const PdfRect own = crop_box_of(out, 0);
  const PdfRect inherited = crop_box_of(out, 1);
  // The same text on both pages must give the same box, whichever way the page got its original
  // boxes.
  EXPECT_EQ(own, inherited);
  // The text block: from its second line, which starts left of the first, down to the page number.
  EXPECT_NEAR(own.left, 189.3f, 1.0f);
  EXPECT_LT(own.bottom, 330.0f);
  EXPECT_GT(own.bottom, 300.0f);
  expect_pages_alike(out);
}

}  // namespace
}  // namespace tavorin::pdf
