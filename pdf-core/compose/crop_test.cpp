#include "compose/crop.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/open_file.h"
#include "document/page_access.h"
#include "signature/extracted_signature.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/rect_printing.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::make_pdf;
using testing::TestPage;

Crop margins(float left, float right, float top, float bottom, bool by_content = false) {
  return Crop{.left = left,
              .right = right,
              .top = top,
              .bottom = bottom,
              .by_content = by_content,
              .from = 0,
              .to = 99};
}

// Crops the pages and answers each page's crop box (nothing where none is set).
struct Cropped {
  std::expected<void, CoreError> result;
  std::vector<std::optional<PdfRect>> boxes;
};
Cropped crop_of(const std::vector<TestPage>& pages, const Crop& crop) {
  auto document = testing::open_built_pdf(make_pdf(pages));
  PdfiumLock lock;
  Cropped out{crop_pages(lock, document->loaded_mut(), crop, pages.size()), {}};
  const PdfiumApi& api = document->loaded().api();
  for (std::uint32_t i = 0; i < pages.size(); ++i) {
    auto page = open_page(lock, document->loaded(), i);
    PdfRect b{};
    out.boxes.push_back(api.FPDFPage_GetCropBox(page->get(), &b.left, &b.bottom, &b.right, &b.top)
                            ? std::optional<PdfRect>(b)
                            : std::nullopt);
  }
  return out;
}

const TestPage kWide{.media_box = "0 0 600 400"};

TEST(Crop, MarginsTrimTheShownEdges) {
  struct Case {
    TestPage page;
    Crop crop;
    PdfRect box;
  };
  const Case cases[] = {
      {kWide, margins(0.1f, 0, 0, 0), {60, 0, 600, 400}},
      {kWide, margins(0.1f, 0.2f, 0.25f, 0.5f), {60, 200, 480, 300}},
      // Turned by 90 degrees: the shown left edge is the unrotated bottom edge.
      {TestPage{.media_box = "0 0 600 400", .rotate = 90}, margins(0.1f, 0, 0, 0), {0, 40, 600, 400}},
      {TestPage{.media_box = "0 0 600 400", .rotate = 180}, margins(0.1f, 0, 0, 0), {0, 0, 540, 400}},
      {TestPage{.media_box = "0 0 600 400", .rotate = 270}, margins(0.1f, 0, 0, 0), {0, 0, 600, 360}},
      // Negative margins enlarge the box; they are not clamped.
      {kWide, margins(-0.1f, 0.1f, 0, 0), {-60, 0, 540, 400}},
      // An existing crop box is the box the margins are taken from.
      {TestPage{.media_box = "0 0 600 400", .extra = "/CropBox [100 100 300 200]"},
       margins(0.5f, 0, 0, 0.5f),
       {200, 150, 300, 200}},
  };
  for (const auto& c : cases) {
    auto cropped = crop_of({c.page}, c.crop);
    ASSERT_TRUE(cropped.result) << cropped.result.error().display();
    EXPECT_EQ(cropped.boxes[0], c.box) << c.page.rotate;
  }
}

TEST(Crop, NothingHappensWithoutMarginsOrContent) {
  for (const Crop& crop : {margins(0, 0, 0, 0), margins(-0.1f, -0.1f, 0, -0.2f)}) {
    auto cropped = crop_of({kWide}, crop);
    ASSERT_TRUE(cropped.result);
    EXPECT_FALSE(cropped.boxes[0].has_value());
  }
}

TEST(Crop, OnlyTheRunIsCropped) {
  Crop crop = margins(0.1f, 0, 0, 0);
  crop.from = 2;
  crop.to = 2;
  auto third = crop_of({kWide, kWide, kWide, kWide}, crop);
  ASSERT_TRUE(third.result);
  EXPECT_FALSE(third.boxes[1].has_value());
  EXPECT_TRUE(third.boxes[2].has_value());
  EXPECT_FALSE(third.boxes[3].has_value());

  crop.from = 1;
  crop.to = 1000;  // past the end: stops at the last page
  auto rest = crop_of({kWide, kWide, kWide}, crop);
  ASSERT_TRUE(rest.result);
  EXPECT_FALSE(rest.boxes[0].has_value());
  EXPECT_TRUE(rest.boxes[2].has_value());

  crop.from = 2;
  crop.to = 1;
  EXPECT_FALSE(crop_of({kWide, kWide, kWide}, crop).boxes[2].has_value());
}

TEST(Crop, MarginsThatLeaveNothingAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const Crop& crop : {margins(0.5f, 0.5f, 0, 0), margins(0, 0, 0.6f, 0.4f), margins(inf, 0, 0, 0),
                           margins(0.1f, -inf, 0, 0)}) {
    auto cropped = crop_of({kWide}, crop);
    ASSERT_FALSE(cropped.result);
    EXPECT_EQ(cropped.result.error().display(),
              "поля обрезки больше самого листа: от страницы ничего не "
              "осталось бы");
  }
}

// Pages with a filled 50 x 80 rectangle at (100, 200), a flat path (no
// height) and an object far off the page, such as a hidden one.
const std::string kContent =
    "0 0 1 rg 100 200 50 80 re f 10 10 m 500 10 l 10 10 l f 0 1 0 rg 5000 5000 100 100 re f";

TEST(Crop, ByContentFitsTheDrawnObjects) {
  auto fitted =
      crop_of({TestPage{.media_box = "0 0 600 400", .content = kContent}}, margins(0, 0, 0, 0, true));
  ASSERT_TRUE(fitted.result);
  EXPECT_EQ(fitted.boxes[0], (PdfRect{100, 200, 150, 280}));

  // Margins are then taken from the fitted box.
  auto trimmed =
      crop_of({TestPage{.media_box = "0 0 600 400", .content = kContent}}, margins(0.1f, 0, 0.25f, 0, true));
  ASSERT_TRUE(trimmed.result);
  EXPECT_EQ(trimmed.boxes[0], (PdfRect{105, 200, 150, 260}));

  // A page with nothing drawn keeps its box, written as the crop box.
  auto empty = crop_of({kWide}, margins(0, 0, 0, 0, true));
  ASSERT_TRUE(empty.result);
  EXPECT_EQ(empty.boxes[0], (PdfRect{0, 0, 600, 400}));
}

TEST(Crop, ObjectsWhollyOffThePageAreNotContent) {
  // Only the far-away square: cutting down to it would leave no visible page.
  auto cropped = crop_of({TestPage{.media_box = "0 0 600 400", .content = "0 1 0 rg 700 100 100 100 re f"}},
                         margins(0, 0, 0, 0, true));
  ASSERT_TRUE(cropped.result);
  EXPECT_EQ(cropped.boxes[0], (PdfRect{0, 0, 600, 400}));

  // Partly on the page: clipped to it.
  auto clipped = crop_of({TestPage{.media_box = "0 0 600 400", .content = "0 1 0 rg 550 300 100 200 re f"}},
                         margins(0, 0, 0, 0, true));
  ASSERT_TRUE(clipped.result);
  EXPECT_EQ(clipped.boxes[0], (PdfRect{550, 300, 600, 400}));
}

TEST(Crop, SavedCropShowsTheKeptAreaInEveryReader) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf({TestPage{.media_box = "0 0 600 400", .content = kContent}}));
  EditPlan plan = testing::whole_document_plan(1);
  plan.crop = margins(0, 0, 0, 0, true);
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
  ASSERT_TRUE(saved) << saved.error().display();
  auto opened = open_document_file((dir / "out.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened);
  EXPECT_FLOAT_EQ(opened->summary.pages[0].width_pt, 50);
  EXPECT_FLOAT_EQ(opened->summary.pages[0].height_pt, 80);
  for (const auto& picture : {testing::render_with_engine(dir / "out.pdf", 0, 72),
                              testing::render_with_poppler(dir / "out.pdf", 0, 72, true)}) {
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 50);
    EXPECT_EQ(picture->height, 80);
    EXPECT_EQ(picture->at_fraction(0.5, 0.5), (std::array<std::uint8_t, 3>{0, 0, 255}));
  }
}

// The stamp's box in the saved file of a one-page plan with `crop`.
PdfRect stamp_box_with(const TestPage& page, const std::optional<Crop>& crop) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf({page}));
  ExtractedSignature picture{{}, 20, 10, 1.0f};
  for (int i = 0; i < 20 * 10; ++i) picture.rgba.insert(picture.rgba.end(), {16, 24, 48, 255});
  EditPlan plan = testing::whole_document_plan(1);
  plan.stamps.push_back(Stamp{.signature = 4, .page = 0, .x = 0.5f, .y = 0.5f, .width = 0.1f});
  plan.crop = crop;
  const StampSignatureMap signatures{{4, &picture}};
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf", signatures);
  if (!saved) throw std::runtime_error(saved.error().display());
  return testing::last_object_bounds(dir / "out.pdf", 0);
}

// The page places stamps on the whole page and only shades the cut margins,
// so a crop must not move them.
TEST(Crop, StampsStayWhereThePageShowedThem) {
  const PdfRect uncropped = stamp_box_with(kWide, std::nullopt);
  EXPECT_NEAR(uncropped.left, 300, 0.01);
  EXPECT_NEAR(uncropped.bottom, 200, 0.01);
  EXPECT_NEAR(uncropped.right, 360, 0.01);
  for (const Crop& crop : {margins(0.2f, 0.1f, 0, 0.25f), margins(0, 0, 0, 0, true)}) {
    const PdfRect cropped = stamp_box_with(kWide, crop);
    EXPECT_NEAR(cropped.left, uncropped.left, 0.01);
    EXPECT_NEAR(cropped.bottom, uncropped.bottom, 0.01);
    EXPECT_NEAR(cropped.right, uncropped.right, 0.01);
    EXPECT_NEAR(cropped.top, uncropped.top, 0.01);
  }
}

// Numbers are drawn over the page after its own content; a crop to the
// content keeps them in view all the same.
TEST(Crop, ByContentKeepsTheNumbersInView) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", make_pdf({TestPage{.media_box = "0 0 600 400", .content = kContent}}));
  EditPlan plan = testing::whole_document_plan(1);
  plan.numbering = Numbering{.place = NumberPlace::BottomRight,
                             .format = "{n}",
                             .start = 1,
                             .from = 0,
                             .to = 0,
                             .size_pt = 12,
                             .margin_pt = 30,
                             .color = {0, 0, 0}};
  plan.crop = margins(0, 0, 0, 0, true);
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf");
  ASSERT_TRUE(saved) << saved.error().display();
  const PdfRect number = testing::last_object_bounds(dir / "out.pdf", 0);
  EXPECT_GT(number.left, 500);
  EXPECT_LT(number.bottom, 40);
  PdfRect crop{};
  testing::inspect_page(dir / "out.pdf", 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    ASSERT_TRUE(api.FPDFPage_GetCropBox(page, &crop.left, &crop.bottom, &crop.right, &crop.top));
  });
  EXPECT_FLOAT_EQ(crop.left, 100);  // the rectangle's left edge
  EXPECT_FLOAT_EQ(crop.top, 280);   // and its top
  EXPECT_NEAR(crop.right, number.right, 0.01);
  EXPECT_NEAR(crop.bottom, number.bottom, 0.01);
}

TEST(Crop, AMissingPageIsNoSuchPage) {
  auto document = testing::open_built_pdf(make_pdf({kWide}));
  PdfiumLock lock;
  auto cropped = crop_pages(lock, document->loaded_mut(), margins(0.1f, 0, 0, 0), 3);
  ASSERT_FALSE(cropped);
  EXPECT_EQ(cropped.error().display(), "страница 2 не существует (в документе 3)");
}

}  // namespace
}  // namespace tavorin::pdf
