#include "annotations/plan_annotations.h"

#include <gtest/gtest.h>

#include "annotations/annotation_strings.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
namespace ec = engine_const;
using testing::inspect_page;
using testing::make_pdf;
using testing::save_plan_of;
using testing::TempDir;
using testing::TestPage;
using testing::whole_document_plan;
using testing::write_file;
using Rgb = std::array<std::uint8_t, 3>;

Annotation annotation(AnnotationKind kind, float x, float y, float w, float h, std::string contents = {}) {
  return Annotation{kind, 0, x, y, w, h, RgbColor{0, 0, 255}, 1.0f, std::move(contents), std::nullopt};
}

struct SavedAnnotation {
  int subtype = 0;
  FS_RECTF rect{};
  bool has_interior = false;
  bool has_contents = false;
  bool has_quad_points = false;
  bool has_appearance = false;
};

std::vector<SavedAnnotation> annotations_of(const fs::path& pdf) {
  std::vector<SavedAnnotation> out;
  inspect_page(pdf, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    for (int i = 0; i < api.FPDFPage_GetAnnotCount(page); ++i) {
      FPDF_ANNOTATION annot = api.FPDFPage_GetAnnot(page, i);
      SavedAnnotation saved;
      saved.subtype = api.FPDFAnnot_GetSubtype(annot);
      api.FPDFAnnot_GetRect(annot, &saved.rect);
      saved.has_interior = api.FPDFAnnot_HasKey(annot, "IC");
      saved.has_contents = api.FPDFAnnot_HasKey(annot, "Contents");
      saved.has_quad_points = api.FPDFAnnot_HasKey(annot, "QuadPoints");
      saved.has_appearance = api.FPDFAnnot_HasKey(annot, "AP");
      out.push_back(saved);
      api.FPDFPage_CloseAnnot(annot);
    }
  });
  return out;
}

TEST(PlanAnnotations, EachKindBecomesItsAnnotationType) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{}}));
  EditPlan plan = whole_document_plan(1);
  plan.annotations = {annotation(AnnotationKind::Highlight, 0.1f, 0.1f, 0.2f, 0.05f),
                      annotation(AnnotationKind::Underline, 0.1f, 0.2f, 0.2f, 0.05f),
                      annotation(AnnotationKind::Strikeout, 0.1f, 0.3f, 0.2f, 0.05f),
                      annotation(AnnotationKind::Squiggly, 0.1f, 0.4f, 0.2f, 0.05f, "wavy"),
                      annotation(AnnotationKind::Note, 0.5f, 0.5f, 0.0f, 0.0f),
                      annotation(AnnotationKind::Square, 0.1f, 0.6f, 0.0f, 0.1f)};
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  const auto saved = annotations_of(dir / "out.pdf");
  ASSERT_EQ(saved.size(), 6u);
  const int subtypes[] = {ec::kAnnotHighlight, ec::kAnnotUnderline, ec::kAnnotStrikeout,
                          ec::kAnnotSquiggly,  ec::kAnnotText,      ec::kAnnotSquare};
  for (std::size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(saved[i].subtype, subtypes[i]);
    EXPECT_EQ(saved[i].has_interior, i == 0 || i == 5);
    EXPECT_EQ(saved[i].has_quad_points, i < 4);
    EXPECT_TRUE(saved[i].has_appearance);
  }
  EXPECT_FALSE(saved[0].has_contents);
  EXPECT_TRUE(saved[3].has_contents);
  EXPECT_TRUE(saved[4].has_contents) << "a note always carries its text, empty or not";
  // The note's box is 20 x 20 at its corner; a square of width 0 is one point wide.
  EXPECT_FLOAT_EQ(saved[4].rect.left, 306.0f);
  EXPECT_FLOAT_EQ(saved[4].rect.right - saved[4].rect.left, 20.0f);
  EXPECT_FLOAT_EQ(saved[4].rect.top - saved[4].rect.bottom, 20.0f);
  EXPECT_FLOAT_EQ(saved[5].rect.right - saved[5].rect.left, 1.0f);
}

TEST(PlanAnnotations, OtherReadersDrawThem) {
  TempDir dir;
  write_file(dir / "in.pdf", make_pdf({TestPage{}}));
  EditPlan plan = whole_document_plan(1);
  plan.annotations = {annotation(AnnotationKind::Highlight, 0.1f, 0.7f, 0.4f, 0.1f),
                      annotation(AnnotationKind::Square, 0.6f, 0.7f, 0.3f, 0.1f),
                      annotation(AnnotationKind::Strikeout, 0.1f, 0.4f, 0.4f, 0.1f),
                      annotation(AnnotationKind::Note, 0.7f, 0.2f, 0, 0, "a note")};
  plan.annotations[0].color = {255, 0, 0};
  plan.annotations[0].opacity = 0.5f;
  ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  for (auto image : {testing::render_with_poppler(dir / "out.pdf", 0, 72),
                     testing::render_with_engine(dir / "out.pdf", 0, 72)}) {
    ASSERT_TRUE(image.has_value());
    const Rgb half_red = image->at_fraction(0.3, 0.75);
    EXPECT_EQ(half_red[0], 255);
    EXPECT_NEAR(half_red[1], 127, 3) << "drawn at half opacity";
    EXPECT_EQ(image->at_fraction(0.75, 0.75), (Rgb{0, 0, 255}));
    EXPECT_EQ(image->at_fraction(0.3, 0.45), (Rgb{0, 0, 255})) << "the strike-out line";
    EXPECT_NE(image->at_fraction(0.3, 0.42), (Rgb{0, 0, 255})) << "only a line, not a box";
    EXPECT_NE(image->at_fraction(0.7 + 10.0 / 612, 0.2 + 10.0 / 792), (Rgb{255, 255, 255})) << "the note's icon";
  }
}

TEST(AnnotationStrings, PdfDatesAreUtcWithTheZoneSuffix) {
  // 03:04:05 UTC on 2 January 2025
  EXPECT_EQ(pdf_date(1735787045), "D:20250102030405Z00'00'");
}

}  // namespace
}  // namespace tavorin::pdf
