#include "compose/plan_markups.h"

#include <gtest/gtest.h>

#include <cctype>

#include "engine/handles.h"
#include "plan/plan_geometry.h"
#include "plan/plan_opacity.h"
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

Markup markup(MarkupKind kind, float x, float y, float w, float h, RgbColor color = {255, 0, 0},
              float opacity = 1) {
  return Markup{kind, 0, x, y, w, h, color, opacity};
}

TEST(PlanMarkups, AHighlightOnEveryPageKeepsSharedPicturesOnce) {
  constexpr std::size_t kPages = 40;
  std::string pixels(64 * 64, '\0');
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>((i * 7919) % 251);
  const std::string picture = testing::make_stream(
      "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8",
      pixels);
  std::vector<TestPage> pages(kPages);
  for (std::size_t i = 0; i < kPages; ++i) {
    pages[i].content = "BT /F1 12 Tf 72 700 Td (Body) Tj ET q 100 0 0 100 300 300 cm /Im1 Do Q";
    pages[i].resources =
        "/XObject << /Im1 " + std::to_string(testing::extra_object_id(kPages, 0)) + " 0 R >>";
  }
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf(pages, {picture}));
  EditPlan plan = whole_document_plan(kPages);
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "plain.pdf"));
  for (std::size_t i = 0; i < kPages; ++i) {
    Markup mark = markup(MarkupKind::Highlight, 0.1f, 0.1f, 0.5f, 0.05f, {255, 230, 0}, 0.4f);
    mark.page = i;
    plan.markups.push_back(mark);
  }
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "marked.pdf"));

  const std::string plain = testing::read_file(dir / "plain.pdf");
  const std::string marked = testing::read_file(dir / "marked.pdf");
  auto images = [](const std::string& bytes) {
    std::size_t count = 0;
    for (auto at = bytes.find("/Image"); at != std::string::npos; at = bytes.find("/Image", at + 1)) {
      if (at + 6 >= bytes.size() || !std::isalnum(static_cast<unsigned char>(bytes[at + 6]))) ++count;
    }
    return count;
  };
  EXPECT_EQ(images(plain), 1u);
  EXPECT_EQ(images(marked), 1u);
  EXPECT_LT(marked.size(), plain.size() * 1.1 + kPages * 600) << plain.size();
  // Each page's last object is its own highlight, half the page wide.
  for (int i = 0; i < static_cast<int>(kPages); i += 13) {
    EXPECT_NEAR(last_object_bounds(dir / "marked.pdf", i).width(), 306, 1) << i;
  }
}

TEST(PlanMarkups, PaintsARectangleThatEveryReaderShows) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{}}));
  EditPlan plan = whole_document_plan(1);
  plan.markups.push_back(markup(MarkupKind::Highlight, 0.25f, 0.25f, 0.5f, 0.5f, {255, 0, 0}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  for (auto image :
       {testing::render_with_poppler(dir / "out.pdf", 0), testing::render_with_engine(dir / "out.pdf", 0)}) {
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
  plan.markups.back().page = 1;
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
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
  plan.markups.push_back(
      markup(MarkupKind::Cover, 100.0f / 612, 550.0f / 792, 100.0f / 612, 160.0f / 792, {255, 255, 255}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  EXPECT_EQ(testing::read_file(dir / "out.pdf").find("covered"), std::string::npos)
      << "the words left the file";
  inspect_page(dir / "out.pdf", 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    // What is left of the touched text (the "d" of "world", past the
    // cover's right edge), the partly covered path, the outside path, the
    // cover.
    ASSERT_EQ(api.FPDFPage_CountObjects(page), 4);
    float l, b, r, t;
    ASSERT_EQ(api.FPDFPageObj_GetType(api.FPDFPage_GetObject(page, 0)), engine_const::kPageObjText);
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 0), &l, &b, &r, &t));
    EXPECT_GT(l, 199.0f);
    EXPECT_LT(r, 207.0f);
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 1), &l, &b, &r, &t));
    EXPECT_FLOAT_EQ(l, 180.0f);
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 2), &l, &b, &r, &t));
    EXPECT_FLOAT_EQ(l, 400.0f);
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 3), &l, &b, &r, &t));
    EXPECT_FLOAT_EQ(l, 100.0f);
  });
}

// A page with a filled text field (100..300 x 700..720), a text field whose
// value sits in its parent field (100..300 x 660..680), a note with its
// pop-up and an ink mark over them, and a note and a field elsewhere.
std::string covered_marks_fixture() {
  const char* note_ap =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 24 >>\nstream\n"
      "0 0 1 rg 0 0 20 20 re f\nendstream";
  return testing::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 11 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 10 0 R >> >> /NeedAppearances false >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> "
      "/Annots [4 0 R 6 0 R 7 0 R 8 0 R 9 0 R 11 0 R 12 0 R 13 0 R] >>",
      // 4 text field holding its own value
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /DA (/Helv 12 Tf 0 g) "
      "/Rect [100 700 300 720] /P 3 0 R /F 4 >>",
      // 5 parent field holding the value of widget 6 (its default value,
      // out of reach of the engine's interface, stays)
      "<< /FT /Tx /T (parent) /V (PARENTVALUE) /DV (default) /DA (/Helv 12 Tf 0 g) /Kids [6 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [100 660 300 680] /P 3 0 R /F 4 >>",
      // 7 note with its pop-up 8, 9 ink
      "<< /Type /Annot /Subtype /Text /Rect [120 690 140 710] /Contents (SECRETNOTE) /Popup 8 0 R /F 4 "
      "/AP << /N 14 0 R >> >>",
      "<< /Type /Annot /Subtype /Popup /Parent 7 0 R /Rect [400 600 550 700] >>",
      "<< /Type /Annot /Subtype /Ink /Rect [150 650 250 730] /InkList [[160 660 240 720]] "
      "/Contents (INKNOTE) /C [1 0 0] /F 4 >>",
      // 10 font
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      // 11 a field elsewhere, 12 a note elsewhere, 13 a link under the cover
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (kept) /V (KEPTVALUE) /DA (/Helv 12 Tf 0 g) "
      "/Rect [100 300 300 320] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Text /Rect [400 300 420 320] /Contents (KEPTNOTE) /F 4 >>",
      "<< /Type /Annot /Subtype /Link /Rect [100 640 300 650] /A << /S /URI /URI (http://example.com/hidden) "
      ">> >>",
      note_ap,
  });
}

// A cover removes what it overlaps of the annotations and the form: over a
// filled field, the value neither shows on top of the cover nor stays in
// the file; notes and ink go with their text.
TEST(PlanMarkups, ACoverRemovesTheAnnotationsAndFieldValuesItOverlaps) {
  TempDir dir;
  write_file(dir / "in.pdf", covered_marks_fixture());
  EditPlan plan = whole_document_plan(1);
  plan.fills = {FieldFill{"name", "TOPSECRET"}, FieldFill{"kept", "KEPTVALUE"}};
  // Black over x 90..320, y 635..735.
  plan.markups.push_back(
      markup(MarkupKind::Cover, 90.0f / 612, 635.0f / 792, 230.0f / 612, 100.0f / 792, {0, 0, 0}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");

  const std::string raw = testing::read_file(dir / "out.pdf");
  const std::string readable = testing::qpdf_readable(dir / "out.pdf");
  for (const char* gone : {"TOPSECRET", "PARENTVALUE", "SECRETNOTE", "INKNOTE", "example.com/hidden"}) {
    EXPECT_EQ(raw.find(gone), std::string::npos) << gone;
    EXPECT_EQ(readable.find(gone), std::string::npos) << gone;
  }
  for (const char* kept : {"KEPTVALUE", "KEPTNOTE"})
    EXPECT_NE(readable.find(kept), std::string::npos) << kept;

  std::vector<int> subtypes;
  inspect_page(dir / "out.pdf", 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    for (int i = 0; i < api.FPDFPage_GetAnnotCount(page); ++i) {
      const AnnotationPtr annotation(api.FPDFPage_GetAnnot(page, i), AnnotationCloser{&api});
      subtypes.push_back(api.FPDFAnnot_GetSubtype(annotation.get()));
    }
  });
  EXPECT_EQ(subtypes, (std::vector<int>{engine_const::kAnnotWidget, engine_const::kAnnotText}))
      << "the field and the note elsewhere";

  // Nothing shows on top of the cover in either reader.
  for (auto image : {testing::render_with_poppler(dir / "out.pdf", 0, 72),
                     testing::render_with_engine(dir / "out.pdf", 0, 72)}) {
    ASSERT_TRUE(image.has_value());
    int lit = 0;
    for (double fx = 95; fx < 315; fx += 2) {
      for (double fy = 640; fy < 730; fy += 2) {
        const auto c = image->at_fraction(fx / 612, fy / 792);
        lit += c[0] > 40 || c[1] > 40 || c[2] > 40;
      }
    }
    EXPECT_EQ(lit, 0);
  }
}

// Text covered inside a marked-content sequence loses the properties that
// carry it (/ActualText, written inline or kept among the page's
// resources): other readers would otherwise still extract the words.
TEST(PlanMarkups, ACoverTakesTheMarkedContentTextOfWhatItCovers) {
  TempDir dir;
  write_file(dir / "in.pdf",
             make_pdf({TestPage{.content = "/Span << /ActualText (INLINEWORDS) >> BDC\n"
                                           "BT /F1 12 Tf 100 700 Td (Hello) Tj ET\nEMC\n"
                                           "/Span /MC0 BDC\nBT /F1 12 Tf 100 650 Td (World) Tj ET\nEMC\n"
                                           "/Span << /ActualText (KEPTWORDS) >> BDC\n"
                                           "BT /F1 12 Tf 100 100 Td (Kept) Tj ET\nEMC\n",
                                .resources = "/Properties << /MC0 << /ActualText (NAMEDWORDS) >> >>"}}));
  EXPECT_NE(testing::text_with_poppler(dir / "in.pdf").find("INLINEWORDS"), std::string::npos);
  EditPlan plan = whole_document_plan(1);
  plan.markups.push_back(
      markup(MarkupKind::Cover, 90.0f / 612, 640.0f / 792, 200.0f / 612, 80.0f / 792, {0, 0, 0}));
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  const std::string text = testing::text_with_poppler(dir / "out.pdf");
  const std::string readable = testing::qpdf_readable(dir / "out.pdf");
  for (const char* gone : {"INLINEWORDS", "NAMEDWORDS", "Hello", "World"}) {
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    // Named properties are written inline without their text where the
    // cover is; the page's resources keep the named dictionary.
    if (std::string_view(gone) != "NAMEDWORDS") {
      EXPECT_EQ(readable.find(gone), std::string::npos) << gone;
    }
  }
  EXPECT_NE(text.find("KEPTWORDS"), std::string::npos) << text;
}

TEST(PlanMarkups, OpacityBecomesAlphaRoundedHalfAwayFromZero) {
  EXPECT_EQ(opacity_to_alpha(0.5f), 128);
  EXPECT_EQ(opacity_to_alpha(1.7f), 255);
  EXPECT_EQ(opacity_to_alpha(-0.3f), 0);
  EXPECT_EQ(opacity_to_alpha(0.0f), 0);
  EXPECT_EQ(opacity_to_alpha(1.0f), 255);
}

}  // namespace
}  // namespace tavorin::pdf
