/*
 * Tests markups applied through a whole-document edit plan. Each test builds a PDF in a temporary
 * directory, saves the plan to a second file, and checks that file. The checks use qpdf's report,
 * renders by Poppler and by the engine, or the engine's own page objects. Rectangles are checked
 * by pixel colour. Placement on a page turned 90 degrees and a minimum width are checked by object
 * bounds. Covers are checked by which objects survive and by the covered words leaving the file.
 * Opacity is checked by its alpha byte.
 */
#include "annotations/plan_markups.h"

#include <gtest/gtest.h>

#include "compose/plan_geometry.h"
#include "compose/plan_opacity.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"
#include "text/utf16.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::inspect_page;
using testing::last_object_bounds;
using testing::make_pdf;
using testing::save_plan_of;
using testing::TempDir;
using testing::TestPage;
using testing::whole_document_plan;
using testing::write_file;

// Puts the markup on page 0. x, y, w and h are fractions of the page, so 0.25 on a 612-point wide
// page is 153 points.
Markup markup(MarkupKind kind, float x, float y, float w, float h, RgbColor color = {255, 0, 0}, float opacity = 1) {
  return Markup{kind, 0, x, y, w, h, color, opacity};
}

TEST(PlanMarkups, PaintsARectangleThatEveryReaderShows) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{}}));
  EditPlan plan = whole_document_plan(1);
  plan.markups.push_back(markup(MarkupKind::Highlight, 0.25f, 0.25f, 0.5f, 0.5f, {255, 0, 0}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  // The rectangle spans 0.25 to 0.75 both ways, so both renderers must show red at the centre and
  // the white page at 0.1.
  for (auto image : {testing::render_with_poppler(dir / "out.pdf", 0), testing::render_with_engine(dir / "out.pdf", 0)}) {
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->at_fraction(0.5, 0.5), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(image->at_fraction(0.1, 0.1), (std::array<std::uint8_t, 3>{255, 255, 255}));
  }
}

TEST(PlanMarkups, PlacesRectanglesOnTurnedPagesAndKeepsAMinimumWidth) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{.rotate = 90}, TestPage{}}));
  EditPlan plan = whole_document_plan(2);
  plan.markups.push_back(markup(MarkupKind::Strike, 0.1f, 0.2f, 0.5f, 0.1f));
  plan.markups.push_back(markup(MarkupKind::Underline, 0.5f, 0.5f, 0.0f, 0.1f));
  // The zero-width underline goes on the unturned second page, where it must still come out 0.5
  // points wide.
  plan.markups.back().page = 1;
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  // Width and height are fractions of the turned view. 0.5 of its 792-point width becomes 396
  // points (79.2 to 475.2) up the unturned page. 0.1 of its 612-point height becomes 61.2 points
  // (428.4 to 489.6) across it.
  const PdfRect turned = last_object_bounds(dir / "out.pdf", 0);
  EXPECT_NEAR(turned.left, 428.4f, 0.01f);
  EXPECT_NEAR(turned.right, 489.6f, 0.01f);
  EXPECT_NEAR(turned.bottom, 79.2f, 0.01f);
  EXPECT_NEAR(turned.top, 475.2f, 0.01f);
  const PdfRect thin = last_object_bounds(dir / "out.pdf", 1);
  EXPECT_NEAR(thin.right - thin.left, 0.5f, 0.001f);
}

// A page with one text line at (100, 700) and paths: index 1 inside the
// cover, 2 partly inside, 3 inside, 4 outside.
std::string cover_fixture() {
  return make_pdf({TestPage{.content = "BT /F1 12 Tf 100 700 Td (Hello covered world) Tj ET\n"
                                       "0 0 1 rg 110 600 20 20 re f\n"
                                       "0 1 0 rg 180 600 100 20 re f\n"
                                       "1 0 0 rg 150 560 10 10 re f\n"
                                       "0 0 0 rg 400 100 30 30 re f\n"}});
}

TEST(PlanMarkups, ACoverBlanksTouchedTextAndRemovesWhatLiesInside) {
  TempDir dir;
  write_file(dir / "in.pdf", cover_fixture());
  EditPlan plan = whole_document_plan(1);
  // x 100..200, y 550..710 on the 612 x 792 page: half of the text line.
  plan.markups.push_back(markup(MarkupKind::Cover, 100.0f / 612, 550.0f / 792, 100.0f / 612, 160.0f / 792,
                                {255, 255, 255}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  // The raw output bytes are searched, so the word must be gone from every stream, not merely
  // hidden under the white rectangle.
  EXPECT_EQ(testing::read_file(dir / "out.pdf").find("covered"), std::string::npos) << "the words left the file";
  inspect_page(dir / "out.pdf", 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    // text (blanked), the partly covered path, the outside path, the cover.
    ASSERT_EQ(api.FPDFPage_CountObjects(page), 4);
    FPDF_PAGEOBJECT text = api.FPDFPage_GetObject(page, 0);
    ASSERT_EQ(api.FPDFPageObj_GetType(text), engine_const::kPageObjText);
    FPDF_TEXTPAGE text_page = api.FPDFText_LoadPage(page);
    char16_t buffer[64] = {};
    // The size passed is the buffer's 128 bytes. The returned count includes a two-byte
    // terminator, hence the bytes / 2 - 1 code units read below.
    const unsigned long bytes = api.FPDFTextObj_GetText(text, text_page, reinterpret_cast<FPDF_WCHAR*>(buffer), sizeof buffer);
    api.FPDFText_ClosePage(text_page);
    // The engine reads a lone space back as nothing; the words are gone either way.
    const auto left_over = text::utf16_to_utf8({buffer, bytes > 0 ? bytes / 2 - 1 : 0});
    EXPECT_TRUE(left_over == " " || left_over == "") << *left_over;
    float l, b, r, t;
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 1), &l, &b, &r, &t));
    // Paths 1 and 3 lay wholly inside the cover and are gone. The partly covered path at x 180
    // therefore moves to index 1 and the outside one at x 400 to index 2, with the cover last.
    EXPECT_FLOAT_EQ(l, 180.0f);
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 2), &l, &b, &r, &t));
    EXPECT_FLOAT_EQ(l, 400.0f);
  });
}

// 0.5 gives 127.5, which rounds up to 128. Values beyond 0 and 1 give the ends of the range, 0 and
// 255.
TEST(PlanMarkups, OpacityBecomesAlphaRoundedHalfAwayFromZero) {
  EXPECT_EQ(opacity_to_alpha(0.5f), 128);
  EXPECT_EQ(opacity_to_alpha(1.7f), 255);
  EXPECT_EQ(opacity_to_alpha(-0.3f), 0);
  EXPECT_EQ(opacity_to_alpha(0.0f), 0);
  EXPECT_EQ(opacity_to_alpha(1.0f), 255);
}

}  // namespace
}  // namespace tavorin::pdf
