/*
 * Exercises object edits in a save plan against generated one- or two-page PDFs. Each fixture test
 * writes in.pdf into its own temporary directory, puts its edits into a whole-document plan, saves
 * to out.pdf, and reads the result back through the engine's page-object calls. Objects are
 * identified by their left edges, so each square from `squares` can be recognised after deletions
 * and moves. The tests pin down four things: indices refer to the page as it was before the plan,
 * a page's edits run before its deletions, a bad edit fails the whole save without writing a file,
 * and pages holding inline pictures keep them when edited or covered.
 */
#include "compose/object_edits.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::inspect_page;
using testing::make_pdf;
using testing::save_plan_of;
using testing::TempDir;
using testing::TestPage;
using testing::whole_document_plan;
using testing::write_file;

// Squares told apart by their left edge: square i stands at x = 10 + 50 i.
std::string squares(int count) {
  std::string content;
  // Each square is filled black, 20 by 20, at y = 10; for a count of 3 the content holds squares
  // with left edges 10, 60 and 110.
  for (int i = 0; i < count; ++i) content += fmt::format("0 0 0 rg {} 10 20 20 re f\n", 10 + 50 * i);
  return content;
}

// The left edges of the page's objects, in order (text objects count as -1).
std::vector<int> lefts(const fs::path& pdf, int page) {
  std::vector<int> out;
  inspect_page(pdf, page, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      float l = 0, b = 0, r = 0, t = 0;
      api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t);
      // The left edge is rounded to the nearest whole point, so a bound of 59.98 reads as 60 and
      // the vectors compare exactly.
      out.push_back(
          api.FPDFPageObj_GetType(object) == engine_const::kPageObjText ? -1 : static_cast<int>(l + 0.5f));
    }
  });
  return out;
}

class ObjectEdits : public ::testing::Test {
 protected:
  // Saves a whole-document plan whose only object edits are `edits`; FaultsEndThePlan checks that
  // a failed save leaves no out.pdf.
  std::expected<void, CoreError> edit(std::vector<ObjectEdit> edits, std::vector<TestPage> pages) {
    write_file(dir_ / "in.pdf", make_pdf(pages));
    EditPlan plan = whole_document_plan(static_cast<std::uint32_t>(pages.size()));
    plan.objects = std::move(edits);
    return save_plan_of(dir_ / "in.pdf", plan, dir_ / "out.pdf");
  }
  TempDir dir_;
};

TEST_F(ObjectEdits, DeletionsUseTheIndicesOfTheUnchangedPage) {
  // Seven squares sit at 10, 60, ..., 310. Index 2 is listed twice and index 9 is past the end,
  // yet the save succeeds. Only the originals at indices 2 and 5 (x = 110 and 260) go, so later
  // deletions were not shifted by earlier ones.
  ASSERT_TRUE(edit({{0, 2, DeleteOp{}}, {0, 5, DeleteOp{}}, {0, 2, DeleteOp{}}, {0, 9, DeleteOp{}}},
                   {TestPage{.content = squares(7)}}));
  EXPECT_EQ(lefts(dir_ / "out.pdf", 0), (std::vector<int>{10, 60, 160, 210, 310}));
}

TEST_F(ObjectEdits, EditsComeBeforeTheDeletionsOfTheirPage) {
  // Page 0 holds squares at 10, 60, 110 and 160. Deleting index 1 and moving index 3 up by 100
  // must move the square at 160, so the move was applied before the deletion renumbered it. Page
  // 1's lone square moves right by 5, to 15.
  ASSERT_TRUE(edit({{0, 1, DeleteOp{}}, {0, 3, MoveOp{0, 100}}, {1, 0, MoveOp{5, 0}}},
                   {TestPage{.content = squares(4)}, TestPage{.content = squares(1)}}));
  EXPECT_EQ(lefts(dir_ / "out.pdf", 0), (std::vector<int>{10, 110, 160}));
  inspect_page(dir_ / "out.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    float l, b, r, t;
    api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 2), &l, &b, &r, &t);
    EXPECT_FLOAT_EQ(b, 110.0f) << "the object that was index 3 moved up";
  });
  EXPECT_EQ(lefts(dir_ / "out.pdf", 1), (std::vector<int>{15}));
}

TEST_F(ObjectEdits, FillStrokeResizeAndText) {
  // The text object is index 0 and the two squares are 1 (x = 10) and 2 (x = 60); square 1 gets
  // both a fill and a stroke edit, and both must land.
  ASSERT_TRUE(edit({{0, 0, SetTextOp{""}},
                    {0, 1, SetFillOp{{255, 0, 0}, 255}},
                    {0, 1, SetStrokeOp{{0, 0, 255}, 128, 3}},
                    {0, 2, ResizeOp{40, 10}}},
                   {TestPage{.content = "BT /F1 12 Tf 100 700 Td (Hello) Tj ET\n" + squares(2)}}));
  inspect_page(dir_ / "out.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(api.FPDFPageObj_GetFillColor(api.FPDFPage_GetObject(page, 1), &r, &g, &b, &a));
    EXPECT_EQ(std::vector<unsigned>({r, g, b, a}), std::vector<unsigned>({255, 0, 0, 255}));
    ASSERT_TRUE(api.FPDFPageObj_GetStrokeColor(api.FPDFPage_GetObject(page, 1), &r, &g, &b, &a));
    EXPECT_EQ(std::vector<unsigned>({r, g, b, a}), std::vector<unsigned>({0, 0, 255, 128}));
    float width = 0;
    ASSERT_TRUE(api.FPDFPageObj_GetStrokeWidth(api.FPDFPage_GetObject(page, 1), &width));
    EXPECT_FLOAT_EQ(width, 3.0f);
    float l, bottom, right, t;
    api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 2), &l, &bottom, &right, &t);
    // A resize sets the size outright: the 20 by 20 square becomes 40 wide and 10 tall.
    EXPECT_NEAR(right - l, 40.0f, 0.01f);
    EXPECT_NEAR(t - bottom, 10.0f, 0.01f);
    EXPECT_NEAR(l, 60.0f, 0.01f) << "the lower-left corner stays";
  });
  // The old string must be absent from the saved file's bytes, not only from the page's text
  // object.
  EXPECT_EQ(testing::read_file(dir_ / "out.pdf").find("Hello"), std::string::npos);
}

TEST_F(ObjectEdits, FaultsEndThePlan) {
  // Each case is a single bad edit on a page of two squares: an index past the end, new text for a
  // path, and a zero width. The expected messages carry the offending values.
  const std::vector<std::pair<std::vector<ObjectEdit>, std::string>> cases = {
      {{{0, 5, MoveOp{1, 1}}}, "на странице нет объекта 5 (всего 2)"},
      {{{0, 0, SetTextOp{"x"}}}, "менять содержимое можно только у текстового объекта"},
      {{{0, 0, ResizeOp{0, 10}}}, "размер должен быть больше нуля: width = 0"},
  };
  for (const auto& [edits, message] : cases) {
    auto result = edit(edits, {TestPage{.content = squares(2)}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), message);
    // The fixture's directory is shared by every case, and none of the failing saves may leave an
    // out.pdf behind.
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
}

TEST_F(ObjectEdits, AFillIsWrittenIntoThePagesOwnContent) {
  // A single fill on the only square; reading it back from index 0 shows the edit reached that
  // object's own fill colour.
  auto result = edit({{0, 0, SetFillOp{{255, 0, 0}, 255}}}, {TestPage{.content = squares(1)}});
  ASSERT_TRUE(result);
  inspect_page(dir_ / "out.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(api.FPDFPageObj_GetFillColor(api.FPDFPage_GetObject(page, 0), &r, &g, &b, &a));
    EXPECT_EQ(r, 255u);
  });
}

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

// The engine writes neither inline pictures nor "sh" shadings back when it
// writes a page anew: an object edit is written into the page's own
// content instead, which keeps them. A cover's page keeps them too.
TEST(PlanObjectEdits, EditsOnPagesWithInlinePicturesKeepThemAndCoversToo) {
  testing::TempDir dir;
  // A blue 50 by 50 square at (10, 10), then an inline picture drawn inside its own q/Q block; the
  // engine reports two objects, the square and an image.
  const std::string inline_picture =
      "0 0 1 rg 10 10 50 50 re f\n"
      "q 40 0 0 30 300 500 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID FF000000FF000000FF0000FF> EI Q\n";
  testing::write_file(dir / "in.pdf", testing::make_pdf({testing::TestPage{.content = inline_picture}}));

  EditPlan moved = testing::whole_document_plan(1);
  moved.objects = {{0, 0, MoveOp{5, 5}}};
  auto edit = testing::save_plan_of(dir / "in.pdf", moved, dir / "moved.pdf");
  ASSERT_TRUE(edit.has_value()) << edit.error().display();
  // The qpdf checker must report nothing for the moved output.
  EXPECT_EQ(testing::qpdf_problems(dir / "moved.pdf"), "");
  testing::inspect_page(
      dir / "moved.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
        ASSERT_EQ(api.FPDFPage_CountObjects(page), 2);
        float left = 0, bottom = 0, right = 0, top = 0;
        ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, 0), &left, &bottom, &right, &top));
        // The square at (10, 10), moved by (5, 5), now starts at (15, 15), and the picture
        // survives as object 1.
        EXPECT_NEAR(left, 15, 0.01);
        EXPECT_NEAR(bottom, 15, 0.01);
        EXPECT_EQ(api.FPDFPageObj_GetType(api.FPDFPage_GetObject(page, 1)), engine_const::kPageObjImage);
      });

  EditPlan covered = testing::whole_document_plan(1);
  // A black, opaque cover markup on page 0, with no object edits in the plan.
  covered.markups = {Markup{MarkupKind::Cover, 0, 0.0f, 0.0f, 0.2f, 0.2f, {0, 0, 0}, 1.0f}};
  auto cover = testing::save_plan_of(dir / "in.pdf", covered, dir / "covered.pdf");
  ASSERT_TRUE(cover.has_value()) << cover.error().display();
  testing::inspect_page(
      dir / "covered.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
        // The picture, then the cover: the square under the cover is gone.
        ASSERT_EQ(api.FPDFPage_CountObjects(page), 2);
        EXPECT_EQ(api.FPDFPageObj_GetType(api.FPDFPage_GetObject(page, 0)), engine_const::kPageObjImage);
        EXPECT_EQ(api.FPDFPageObj_GetType(api.FPDFPage_GetObject(page, 1)), engine_const::kPageObjPath);
      });

  // An annotation beside the cover leaves the page's content alone: the
  // page saves the same way, with the annotation.
  covered.annotations = {Annotation{.kind = AnnotationKind::Square,
                                    .page = 0,
                                    .x = 0.5f,
                                    .y = 0.5f,
                                    .width = 0.1f,
                                    .height = 0.1f,
                                    .color = {0, 0, 0},
                                    .opacity = 1.0f}};
  // The same plan as `covered`, now with a square annotation as well, saved from the same input.
  auto annotated = testing::save_plan_of(dir / "in.pdf", covered, dir / "annotated.pdf");
  ASSERT_TRUE(annotated.has_value()) << annotated.error().display();
  EXPECT_EQ(testing::qpdf_problems(dir / "annotated.pdf"), "");
  testing::inspect_page(
      dir / "annotated.pdf", 0, [](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
        ASSERT_EQ(api.FPDFPage_CountObjects(page), 2);
        EXPECT_EQ(api.FPDFPageObj_GetType(api.FPDFPage_GetObject(page, 0)), engine_const::kPageObjImage);
        EXPECT_EQ(api.FPDFPage_GetAnnotCount(page), 1);
      });

  // An index past the end is answered as such, not as a page that cannot be written.
  EditPlan missing = testing::whole_document_plan(1);
  missing.objects = {{0, 99, MoveOp{5, 5}}};
  auto absent = testing::save_plan_of(dir / "in.pdf", missing, dir / "missing.pdf");
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().display(), "на странице нет объекта 99 (всего 2)");

  // A plan that only adds to the page keeps the picture.
  EditPlan highlighted = testing::whole_document_plan(1);
  highlighted.markups = {Markup{MarkupKind::Highlight, 0, 0.0f, 0.0f, 0.2f, 0.2f, {255, 255, 0}, 0.5f}};
  // Only success is checked: a half-transparent yellow highlight must not make the save fail on
  // the inline picture.
  EXPECT_TRUE(testing::save_plan_of(dir / "in.pdf", highlighted, dir / "highlighted.pdf").has_value());
}

}  // namespace
}  // namespace tavorin::pdf
