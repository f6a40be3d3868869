// The drawing steps of a plan together, through the whole saving road.
#include <gtest/gtest.h>

#include "document/open_file.h"
#include "testing/document_probe.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::make_pdf;
using testing::TestPage;

// Each step touches its own pages of three plain ones: ink on 0, a callout on 1, numbering across
// 0..2 and a crop on 2. The saved file must pass qpdf and show every result.
TEST(PlanDrawings, InkCalloutNumbersAndCropAreAllSaved) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf({TestPage{}, TestPage{}, TestPage{}}));
  EditPlan plan = testing::whole_document_plan(3);
  plan.inks.push_back(
      Ink{.page = 0, .strokes = {{{0.2f, 0.2f}, {0.8f, 0.8f}}}, .color = {0, 0, 200}, .width = 4});
  plan.callouts.push_back(Callout{.page = 1,
                                  .x = 0.3f,
                                  .y = 0.5f,
                                  .width = 0.3f,
                                  .height = 0.1f,
                                  .tip = PlanPoint{0.2f, 0.2f},
                                  .color = {214, 40, 32},
                                  .contents = "Здесь"});
  // {n} counts from `start` and {всего} gives the total, so page 0 reads "1 / 3" and page 2 reads
  // "3 / 3".
  plan.numbering = Numbering{.place = NumberPlace::BottomCenter,
                             .format = "{n} / {всего}",
                             .start = 1,
                             .from = 0,
                             .to = 2,
                             .size_pt = 10,
                             .margin_pt = 24,
                             .color = {0, 0, 0}};
  // Cutting 5% from the left and 5% from the right narrows only page 2, from 612 pt to 612 × 0.9 =
  // 550.8 pt; page 0 keeps 612.
  plan.crop =
      Crop{.left = 0.05f, .right = 0.05f, .top = 0, .bottom = 0, .by_content = false, .from = 2, .to = 2};
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
  ASSERT_TRUE(saved) << saved.error().display();

  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  auto opened = open_document_file((dir / "out.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened);
  const auto& document = *opened->document;
  EXPECT_EQ(testing::page_text(document, 0), "1 / 3");
  EXPECT_EQ(testing::page_text(document, 2), "3 / 3");
  ASSERT_EQ(testing::page_annotations(document, 0).size(), 1u);  // the drawing
  ASSERT_EQ(testing::page_annotations(document, 1).size(), 2u);  // the box and its arrow
  EXPECT_EQ(testing::page_annotations(document, 1)[0].contents, "Здесь");
  EXPECT_FLOAT_EQ(opened->summary.pages[2].width_pt, 612 * 0.9f);
  EXPECT_FLOAT_EQ(opened->summary.pages[0].width_pt, 612);
}

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

// Several steps writing content onto one page (two markups, page numbers)
// must leave every resource the written content names in place,
// also where the page's resources are an object of their own (as pdfTeX writes them).
TEST(PlanDrawings, ContentWrittenByEveryStepKeepsItsResources) {
  testing::TempDir dir;
  // The fixture is copied so the saving road works on a file whose resources are an object of
  // their own.
  std::filesystem::copy_file(testing::fixture_pdf("minimal-document.pdf"), dir / "in.pdf");
  EditPlan plan = testing::whole_document_plan(1);
  // Two markups and the page number all write content onto page 0, the only page.
  plan.markups = {Markup{MarkupKind::Highlight, 0, 0.1f, 0.8f, 0.5f, 0.05f, {255, 230, 0}, 0.5f},
                  Markup{MarkupKind::Underline, 0, 0.1f, 0.5f, 0.5f, 0.02f, {0, 120, 0}, 0.7f}};
  plan.numbering = Numbering{.place = NumberPlace::BottomRight,
                             .format = "{n}",
                             .start = 1,
                             .from = 0,
                             .to = 0,
                             .size_pt = 10,
                             .margin_pt = 24,
                             .color = {0, 0, 0}};
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  // Both qpdf and poppler must report nothing for the saved file.
  EXPECT_EQ(testing::poppler_complaints(dir / "out.pdf"), "");
}

}  // namespace
}  // namespace tavorin::pdf
