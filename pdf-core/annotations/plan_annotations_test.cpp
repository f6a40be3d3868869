#include "annotations/plan_annotations.h"

#include <gtest/gtest.h>

#include "annotations/annotation_strings.h"
#include "engine/handles.h"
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
      const AnnotationPtr owned(api.FPDFPage_GetAnnot(page, i), AnnotationCloser{&api});
      FPDF_ANNOTATION annot = owned.get();
      SavedAnnotation saved;
      saved.subtype = api.FPDFAnnot_GetSubtype(annot);
      api.FPDFAnnot_GetRect(annot, &saved.rect);
      saved.has_interior = api.FPDFAnnot_HasKey(annot, "IC");
      saved.has_contents = api.FPDFAnnot_HasKey(annot, "Contents");
      saved.has_quad_points = api.FPDFAnnot_HasKey(annot, "QuadPoints");
      saved.has_appearance = api.FPDFAnnot_HasKey(annot, "AP");
      out.push_back(saved);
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
    EXPECT_NE(image->at_fraction(0.7 + 10.0 / 612, 0.2 + 10.0 / 792), (Rgb{255, 255, 255}))
        << "the note's icon";
  }
}

// Whether the pixel at displayed fractions (fx, fy) is the annotations' blue.
bool blue_at(const testing::RgbImage& image, double fx, double fy) {
  const Rgb c = image.at_fraction(fx, fy);
  return c[0] < 60 && c[1] < 60 && c[2] > 200;
}

// How many pixels of the displayed band fx0..fx1 x fy0..fy1 are blue.
int blue_in(const testing::RgbImage& image, double fx0, double fx1, double fy0, double fy1) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    const double fy = 1.0 - (y + 0.5) / image.height;
    if (fy < fy0 || fy > fy1) continue;
    for (int x = 0; x < image.width; ++x) {
      const double fx = (x + 0.5) / image.width;
      n += fx >= fx0 && fx <= fx1 && blue_at(image, fx, fy);
    }
  }
  return n;
}

// On a turned page the text marks lie where the page shows them: a band at
// x 0.1..0.6, y 0.2..0.3 of the displayed page, whatever the rotation. Both
// our engine (which draws the appearance) and poppler (which draws a
// highlight from its attachment points) must agree.
TEST(PlanAnnotations, TextMarksFollowTheTurnedPage) {
  TempDir dir;
  for (const int rotate : {0, 90, 180, 270}) {
    write_file(dir / "in.pdf", make_pdf({TestPage{.rotate = rotate}}));
    for (const AnnotationKind kind : {AnnotationKind::Highlight, AnnotationKind::Underline,
                                      AnnotationKind::Strikeout, AnnotationKind::Squiggly}) {
      SCOPED_TRACE(std::to_string(rotate) + " degrees, kind " + std::to_string(static_cast<int>(kind)));
      EditPlan plan = whole_document_plan(1);
      plan.annotations = {annotation(kind, 0.1f, 0.2f, 0.5f, 0.1f)};
      ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
      EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
      for (const auto& image : {testing::render_with_poppler(dir / "out.pdf", 0, 72),
                                testing::render_with_engine(dir / "out.pdf", 0, 72)}) {
        ASSERT_TRUE(image.has_value());
        // Nothing of the mark outside the band (a little room for
        // antialiasing; poppler rounds a highlight's ends outwards).
        const double ends = kind == AnnotationKind::Highlight ? 0.05 : 0.01;
        EXPECT_EQ(blue_in(*image, 0, 0.1 - ends, 0, 1) + blue_in(*image, 0.6 + ends, 1, 0, 1) +
                      blue_in(*image, 0, 1, 0, 0.19) + blue_in(*image, 0, 1, 0.31, 1),
                  0);
        switch (kind) {
          case AnnotationKind::Highlight:
            EXPECT_TRUE(blue_at(*image, 0.12, 0.21));
            EXPECT_TRUE(blue_at(*image, 0.58, 0.29));
            break;
          case AnnotationKind::Underline:
            // A line along the displayed bottom edge, across the whole band.
            EXPECT_TRUE(blue_at(*image, 0.12, 0.202));
            EXPECT_TRUE(blue_at(*image, 0.58, 0.202));
            EXPECT_EQ(blue_in(*image, 0.1, 0.6, 0.23, 0.3), 0);
            break;
          case AnnotationKind::Strikeout:
            EXPECT_TRUE(blue_at(*image, 0.12, 0.25));
            EXPECT_TRUE(blue_at(*image, 0.58, 0.25));
            EXPECT_EQ(blue_in(*image, 0.1, 0.6, 0.2, 0.23) + blue_in(*image, 0.1, 0.6, 0.27, 0.3), 0);
            break;
          default:
            // A wave along the bottom edge, from one end of the band to the other.
            EXPECT_GT(blue_in(*image, 0.1, 0.15, 0.2, 0.23), 0);
            EXPECT_GT(blue_in(*image, 0.55, 0.6, 0.2, 0.23), 0);
            EXPECT_EQ(blue_in(*image, 0.1, 0.6, 0.25, 0.3), 0);
            break;
        }
      }
    }
  }
}

// On a page turned a quarter, text set across the page's own space runs
// down the screen: a line along it has a box taller than wide as shown (x
// 0.2..0.3, y 0.1..0.6), and lies along the text's foot, the page's own
// bottom (the displayed left at 90, the right at 270), or through its
// middle, not across the box's end.
TEST(PlanAnnotations, LinesAlongTextRunningDownATurnedPageFollowTheText) {
  TempDir dir;
  for (const int rotate : {90, 270}) {
    write_file(dir / "in.pdf", make_pdf({TestPage{.rotate = rotate}}));
    for (const AnnotationKind kind : {AnnotationKind::Underline, AnnotationKind::Strikeout}) {
      SCOPED_TRACE(std::to_string(rotate) + " degrees, kind " + std::to_string(static_cast<int>(kind)));
      EditPlan plan = whole_document_plan(1);
      plan.annotations = {annotation(kind, 0.2f, 0.1f, 0.1f, 0.5f)};
      ASSERT_TRUE(save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
      EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
      const double line = kind == AnnotationKind::Strikeout ? 0.25 : rotate == 90 ? 0.203 : 0.297;
      for (const auto& image : {testing::render_with_poppler(dir / "out.pdf", 0, 72),
                                testing::render_with_engine(dir / "out.pdf", 0, 72)}) {
        ASSERT_TRUE(image.has_value());
        // Along the whole band, at the line's place across it, and nowhere else.
        EXPECT_TRUE(blue_at(*image, line, 0.12));
        EXPECT_TRUE(blue_at(*image, line, 0.58));
        EXPECT_EQ(blue_in(*image, 0, 1, 0, 0.09) + blue_in(*image, 0, 1, 0.61, 1) +
                      blue_in(*image, 0, line - 0.02, 0, 1) + blue_in(*image, line + 0.02, 1, 0, 1),
                  0);
      }
    }
  }
}

TEST(AnnotationStrings, PdfDatesAreUtcWithTheZoneSuffix) {
  // 03:04:05 UTC on 2 January 2025
  EXPECT_EQ(pdf_date(1735787045), "D:20250102030405Z00'00'");
}

}  // namespace
}  // namespace tavorin::pdf
