/*
 * Checks list_page_objects and describe_object_at against what the engine reports directly, on
 * built pages and fixture files. engine_view reads each object's type and box straight from the
 * engine, shifted by the same page origin, and expect_records_match_engine compares every record
 * with it field by field. The remaining tests cover brief against full detail, empty and missing
 * pages, crop-box origins, font sizes under text matrices, transparent paints, subset-tag
 * stripping, text against the engine's own per-object text, control characters, and single-object
 * lookup.
 */
#include "objects/describe_objects.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/handles.h"
#include "fonts/text_object_walk.h"
#include "objects/object_bounds.h"
#include "search/control_chars.h"
#include "testing/test_pages.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {
namespace {

using testing::open_fixture;
using testing::open_test_page;
using testing::TestPage;

// Returns the nth (0-based) record of `kind`: because && short-circuits, nth is decremented only
// on a matching kind, so nth=1 skips the first Path and returns the second.
const PageObjectInfo* find_kind(const std::vector<PageObjectInfo>& infos, PageObjectKind kind, int nth = 0) {
  for (const auto& info : infos) {
    if (info.kind == kind && nth-- == 0) return &info;
  }
  return nullptr;
}

// What the engine says of object `i` of the page, read without our code.
struct EngineView {
  // The raw engine type number of the object.
  int type;
  // Page-space bounds minus the page origin.
  PdfRect box;
};
// One view per engine object in page order, with no objects skipped.
std::vector<EngineView> engine_view(const OwnedDocument& owned, std::uint32_t page_index) {
  PdfiumLock lock;
  const PdfiumApi& api = owned.loaded().api();
  auto page = open_page(lock, owned.loaded(), page_index);
  EXPECT_TRUE(page.has_value());
  std::vector<EngineView> views;
  const PageOrigin origin = page_origin(api, page->get());
  for (int i = 0; i < api.FPDFPage_CountObjects(page->get()); ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
    const int type = api.FPDFPageObj_GetType(object);
    PdfRect box{};
    // For text and images the box is the minimum and maximum over the four corners of the rotated
    // quad, so a turned object gets the upright box enclosing it.
    if (type == engine_const::kPageObjText || type == engine_const::kPageObjImage) {
      FS_QUADPOINTSF q{};
      EXPECT_TRUE(api.FPDFPageObj_GetRotatedBounds(object, &q));
      box = {std::min({q.x1, q.x2, q.x3, q.x4}), std::min({q.y1, q.y2, q.y3, q.y4}),
             std::max({q.x1, q.x2, q.x3, q.x4}), std::max({q.y1, q.y2, q.y3, q.y4})};
    } else {
      EXPECT_TRUE(api.FPDFPageObj_GetBounds(object, &box.left, &box.bottom, &box.right, &box.top));
    }
    // The same origin the code under test subtracts, so both sides are measured from the visible
    // area.
    box.left -= origin.x, box.right -= origin.x, box.bottom -= origin.y, box.top -= origin.y;
    views.push_back({type, box});
  }
  return views;
}

void expect_records_match_engine(const OwnedDocument& document, std::uint32_t page_index) {
  auto infos = list_page_objects(document, page_index, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value()) << infos.error().display();
  const auto views = engine_view(document, page_index);
  // Equal sizes require every object on these pages to have a readable box, since
  // list_page_objects drops the others.
  ASSERT_EQ(infos->size(), views.size());
  // Kinds in the order of the engine's type numbers (0 unknown, 1 text, 2 path, 3 image, 4
  // shading, 5 form), so views[i].type indexes the table directly.
  const PageObjectKind kinds[] = {PageObjectKind::Unsupported, PageObjectKind::Text,    PageObjectKind::Path,
                                  PageObjectKind::Image,       PageObjectKind::Shading, PageObjectKind::Form};
  for (std::size_t i = 0; i < views.size(); ++i) {
    const PageObjectInfo& info = (*infos)[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(info.index, i);
    EXPECT_EQ(info.kind, kinds[views[i].type]);
    EXPECT_FLOAT_EQ(info.x, views[i].box.left);
    EXPECT_FLOAT_EQ(info.y, views[i].box.bottom);
    EXPECT_FLOAT_EQ(info.width, views[i].box.width());
    EXPECT_FLOAT_EQ(info.height, views[i].box.height());
    // In full detail, text and font size are present exactly for text objects.
    EXPECT_EQ(info.text.has_value(), info.kind == PageObjectKind::Text);
    EXPECT_EQ(info.font_size.has_value(), info.kind == PageObjectKind::Text);
  }
}

TEST(ListPageObjects, RecordsOfTextPathsAndAnImageMatchTheEngine) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  expect_records_match_engine(*document, 0);

  auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value());
  // The built page holds a text, a filled rectangle, a stroked line and an image.
  ASSERT_EQ(infos->size(), 4u);
  const PageObjectInfo* text = find_kind(*infos, PageObjectKind::Text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Hello");
  EXPECT_EQ(text->font, "Helvetica");
  EXPECT_FLOAT_EQ(*text->font_size, 24);
  // A tolerance is used because the text box comes from glyph bounds rather than the Td position
  // of 72.
  EXPECT_NEAR(text->x, 72, 2);

  const PageObjectInfo* rectangle = find_kind(*infos, PageObjectKind::Path, 0);
  ASSERT_NE(rectangle, nullptr);
  EXPECT_FLOAT_EQ(rectangle->x, 100);
  EXPECT_FLOAT_EQ(rectangle->y, 100);
  EXPECT_FLOAT_EQ(rectangle->width, 200);
  EXPECT_FLOAT_EQ(rectangle->height, 50);
  EXPECT_EQ(rectangle->fill, (ObjectPaint{0, 0, 255, 255}));

  const PageObjectInfo* line = find_kind(*infos, PageObjectKind::Path, 1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->stroke, (ObjectPaint{255, 0, 0, 255}));
  EXPECT_EQ(line->stroke_width, 4.0f);

  const PageObjectInfo* picture = find_kind(*infos, PageObjectKind::Image);
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->x, 300);
  EXPECT_FLOAT_EQ(picture->y, 500);
  EXPECT_FLOAT_EQ(picture->width, 40);
  EXPECT_FLOAT_EQ(picture->height, 30);
}

TEST(ListPageObjects, RealDocumentsMatchTheEngine) {
  // Only the first page of each fixture is compared.
  for (const char* name : {"pdflatex-image.pdf", "minimal-document.pdf", "habibi-rotated.pdf"}) {
    SCOPED_TRACE(name);
    auto document = open_fixture(name);
    ASSERT_NE(document, nullptr);
    expect_records_match_engine(*document, 0);
  }
}

TEST(ListPageObjects, BriefRecordsCarryOnlyKindAndBox) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Brief);
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 4u);
  for (const auto& info : *infos) {
    // Every optional field of every brief record must be empty.
    EXPECT_FALSE(info.text || info.font || info.font_size || info.fill || info.stroke || info.stroke_width)
        << info.index;
  }
}

TEST(ListPageObjects, EmptyPageAndMissingPage) {
  auto document = open_test_page({});
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value());
  EXPECT_TRUE(infos->empty());

  auto missing = list_page_objects(*document, 1, DescriptionDetail::Brief);
  ASSERT_FALSE(missing.has_value());
  // Index 1 is shown to the user as page 2, together with the document's page count of 1.
  EXPECT_EQ(missing.error().display(), "страница 2 не существует (в документе 1)");
}

TEST(ListPageObjects, BoxesAreMeasuredFromTheVisibleArea) {
  auto document =
      open_test_page({.content = "0 0 0 rg 110 220 30 40 re f", .extra = "/CropBox [10 20 612 792]"});
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Brief);
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 1u);
  EXPECT_FLOAT_EQ((*infos)[0].x, 100);
  EXPECT_FLOAT_EQ((*infos)[0].y, 200);
}

TEST(ListPageObjects, FontSizeIsTheSizeAcrossTheBaseline) {
  struct Case {
    const char* matrix;
    float font_size;
    float expected;
  };
  // The expected size is the Tf size times the length of the matrix's second column (c,d). For
  // example, 1×12=12 and 12×0.5=6; a quarter turn has column (-1,0), length 1, so 12 stays 12; at
  // 45° the column length is about 0.99999, within the 1e-3 tolerance.
  const Case cases[] = {
      {"1 0 0 12 100 100", 1, 12},   // scaled up vertically
      {"1 0 0 0.5 100 200", 12, 6},  // scaled down vertically
      {"0 1 -1 0 300 300", 12, 12},  // turned a quarter: the matrix's d is 0
      {"0.7071 0.7071 -0.7071 0.7071 400 400", 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matrix);
    auto document =
        open_test_page({.content = fmt::format("BT /F1 {} Tf {} Tm (Ab) Tj ET", c.font_size, c.matrix)});
    auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
    ASSERT_TRUE(infos.has_value());
    ASSERT_EQ(infos->size(), 1u);
    EXPECT_NEAR(*(*infos)[0].font_size, c.expected, 1e-3);
  }
}

TEST(ListPageObjects, PaintsWithoutAlphaAreLeftOut) {
  // The line is drawn under /Clear, whose /ca 0 zeroes only the fill alpha, so its fill is left
  // out while its stroke stays opaque; the square after Q is an unaffected black fill.
  testing::TestPage page{
      .content =
          "q /Clear gs 0 0 0 RG 2 w 10 300 m 200 300 l S Q\n"
          "0 0 0 rg 100 10 50 50 re f\n",
      .resources = fmt::format("/ExtGState << /Clear {} 0 R >>", testing::extra_object_id(1, 0))};
  // The ExtGState dictionary is passed as the extra object that the resources refer to by
  // extra_object_id(1, 0).
  auto document = testing::open_built_pdf(testing::make_pdf({page}, {"<< /Type /ExtGState /ca 0 >>"}));
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 2u);
  const PageObjectInfo& line = (*infos)[0];
  EXPECT_EQ(line.fill, std::nullopt);
  EXPECT_EQ(line.stroke, (ObjectPaint{0, 0, 0, 255}));
  EXPECT_EQ(line.stroke_width, 2.0f);
  EXPECT_EQ((*infos)[1].fill, (ObjectPaint{0, 0, 0, 255}));
}

TEST(ListPageObjects, SubsetTagsLeaveFontNames) {
  auto document = open_fixture("minimal-document.pdf");
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value());
  int text_objects = 0;
  for (const auto& info : *infos) {
    if (info.kind != PageObjectKind::Text) continue;
    ++text_objects;
    ASSERT_TRUE(info.font.has_value());
    EXPECT_FALSE(info.font->empty());
    // No '+' left in the name means the subset tag was stripped.
    EXPECT_EQ(info.font->find('+'), std::string::npos) << *info.font;
  }
  EXPECT_GT(text_objects, 0);
}

// The whole-page text index must give every object the text the engine
// computes for that object alone.
TEST(ListPageObjects, TextOfEveryObjectIsTheEnginesText) {
  // For every page of every fixture, each text object's text from the whole-page index is compared
  // with the engine's per-object text, after the same control-character cleaning.
  for (const char* name : {"minimal-document.pdf", "pdflatex-4-pages.pdf", "habibi-rotated.pdf",
                           "libreoffice-form.pdf", "annotated_pdf.pdf", "libre-office-link.pdf"}) {
    auto document = open_fixture(name);
    ASSERT_NE(document, nullptr);
    PdfiumLock lock;
    const PdfiumApi& api = document->loaded().api();
    for (std::uint32_t p = 0;
         p < static_cast<std::uint32_t>(api.FPDF_GetPageCount(document->loaded().handle())); ++p) {
      auto page = open_page(lock, document->loaded(), p);
      ASSERT_TRUE(page.has_value());
      TextPagePtr text_page = load_text_page(api, page->get());
      const PageTextIndex index(api, text_page.get());
      int compared = 0;
      for (int i = 0; i < api.FPDFPage_CountObjects(page->get()); ++i) {
        FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
        if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjText) continue;
        // A first call with a null buffer returns the byte length; at two bytes per UTF-16 unit
        // this sizes the buffer, and trailing NULs, including the terminator, are trimmed after
        // the second call.
        const unsigned long bytes = api.FPDFTextObj_GetText(object, text_page.get(), nullptr, 0);
        std::u16string units(bytes / 2, u'\0');
        api.FPDFTextObj_GetText(object, text_page.get(), reinterpret_cast<FPDF_WCHAR*>(units.data()), bytes);
        while (!units.empty() && units.back() == 0) units.pop_back();
        // Invalid UTF-16 falls back to an empty string.
        const std::string engine_text = text::utf16_to_utf8(units).value_or("");
        const std::string ours = index.text_of(object);
        // Control characters are shown cleaned, from the object's own characters.
        EXPECT_EQ(ours,
                  text::encode_utf8(normalize_control_chars(
                      api, text_page.get(), text::decode_utf8(engine_text), index.char_indices_of(object))))
            << name << " page " << p << " object " << i;
        ++compared;
      }
      // Only the first page must contain text objects; later pages may have none.
      if (p == 0) {
        EXPECT_GT(compared, 0) << name;
      }
    }
  }
}

TEST(ListPageObjects, InvisibleControlCharactersBecomeSpaces) {
  // The C++ escape leaves a backslash-t in the content stream, which the PDF string reads as a tab
  // character.
  auto document = open_test_page({.content = "BT /F1 24 Tf 72 700 Td (A\\tB) Tj ET"});
  auto infos = list_page_objects(*document, 0, DescriptionDetail::Full);
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 1u);
  // Either a space or U+FFFD between A and B is accepted; the literal is split so that the hex
  // escape does not swallow the B.
  EXPECT_THAT(*(*infos)[0].text, ::testing::AnyOf("A B",
                                                  "A\xEF\xBF\xBD"
                                                  "B"));
  EXPECT_EQ((*infos)[0].text->find('\t'), std::string::npos);
}

TEST(DescribeObjectAt, AnswersOneFullRecordOrNothing) {
  auto document = testing::open_built_pdf(testing::mixed_objects_pdf());
  // Object 1 on the built page is the filled rectangle.
  auto record = describe_object_at(*document, 0, 1);
  ASSERT_TRUE(record.has_value());
  ASSERT_TRUE(record->has_value());
  EXPECT_EQ((*record)->index, 1u);
  EXPECT_EQ((*record)->kind, PageObjectKind::Path);
  EXPECT_TRUE((*record)->fill.has_value());

  // Index 4 is one past the last of the four objects: the result is a value holding nothing, not
  // an error.
  auto past_end = describe_object_at(*document, 0, 4);
  ASSERT_TRUE(past_end.has_value());
  EXPECT_FALSE(past_end->has_value());

  // The document has one page, so index 1 gives the NoSuchPage error.
  auto no_page = describe_object_at(*document, 1, 0);
  ASSERT_FALSE(no_page.has_value());
  EXPECT_EQ(no_page.error().kind(), CoreErrorKind::NoSuchPage);
}

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

// Only six uppercase letters followed by '+' and at least one more byte are removed. "ABCDEF+"
// stays whole, while lowercase, mixed-case and five-letter tags are all kept.
TEST(DescribePageObject, FontNamesLoseOnlyASixCapitalSubsetTag) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"ABCDEF+Helvetica", "Helvetica"},
      {"ABCDEF+", "ABCDEF+"},  // exactly seven bytes
      {"ABCDEF+A", "A"},
      {"abcdef+Helvetica", "abcdef+Helvetica"},
      {"AbCDEF+Arial", "AbCDEF+Arial"},
      {"ABCDE+Arial", "ABCDE+Arial"},
      {"Helvetica", "Helvetica"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(without_subset_prefix(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace tavorin::pdf
