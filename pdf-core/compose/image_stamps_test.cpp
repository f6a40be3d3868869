/*
 * Checks that a stamp saved through an edit plan lands where stamp_matrix's arithmetic puts it.
 * Each case writes a one-page input, saves it with the stamp, and reads the last page object's
 * bounds through the engine. Some cases also render the page with the engine and with poppler to
 * check the pixels. The cases cover opacity folded into alpha, turning about the box centre, and a
 * page rotated by 90 degrees. Three refusals are checked too: pixels short of the bitmap, pixels
 * longer than the bitmap, and a page index past the end.
 */
#include "compose/image_stamps.h"

#include <cmath>

#include <gtest/gtest.h>

#include "document/open_file.h"
#include "signature/extracted_signature.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::TestPage;

// A solid ink-coloured picture of 40 × 20 pixels.
ExtractedSignature ink_block(std::uint8_t alpha = 255) {
  // The rgba buffer starts empty. The loop appends 800 pixels of 4 bytes, exactly the 3200 bytes a
  // 40 × 20 bitmap needs, which is what both fill checks require.
  ExtractedSignature signature{{}, 40, 20, 1.0f};
  for (int i = 0; i < 40 * 20; ++i) signature.rgba.insert(signature.rgba.end(), {16, 24, 48, alpha});
  return signature;
}

class StampOnPage : public ::testing::Test {
 protected:
  testing::TempDir dir;

  // Saves a one-page document (the page as given) with the stamp and answers
  // the saved file.
  std::expected<fs::path, CoreError> stamp(const TestPage& page, const Stamp& stamp,
                                           const ExtractedSignature& signature) {
    testing::write_file(dir / "in.pdf", testing::make_pdf({page}));
    EditPlan plan = testing::whole_document_plan(1);
    plan.stamps.push_back(stamp);
    // The map holds a pointer to the caller's signature. It stays valid because save_plan_of
    // returns before this function does.
    const StampSignatureMap signatures{{stamp.signature, &signature}};
    auto saved = testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf", signatures);
    if (!saved) return std::unexpected(saved.error());
    return dir / "out.pdf";
  }

  // The bounds of the page's last object (the stamp), with the object count.
  std::pair<int, PdfRect> last_object(const fs::path& pdf) {
    int count = 0;
    PdfRect box;
    testing::inspect_page(pdf, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
      count = api.FPDFPage_CountObjects(page);
      ASSERT_GT(count, 0);
      // The stamp is inserted after the page's existing content, so it is the object at count − 1.
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, count - 1);
      EXPECT_EQ(api.FPDFPageObj_GetType(object), engine_const::kPageObjImage);
      ASSERT_TRUE(api.FPDFPageObj_GetBounds(object, &box.left, &box.bottom, &box.right, &box.top));
    });
    return {count, box};
  }
};

TEST_F(StampOnPage, IsVisibleToTheEngineAndToPoppler) {
  auto saved =
      stamp(TestPage{}, Stamp{.signature = 3, .page = 0, .x = 0.25f, .y = 0.5f, .width = 0.5f}, ink_block());
  ASSERT_TRUE(saved) << saved.error().display();
  // 306 × 153 points with its lower-left corner at (153, 396).
  const auto [count, box] = last_object(*saved);
  EXPECT_NEAR(box.left, 153, 0.01);
  EXPECT_NEAR(box.bottom, 396, 0.01);
  EXPECT_NEAR(box.right, 459, 0.01);
  EXPECT_NEAR(box.top, 549, 0.01);

  for (const auto& rendered :
       {testing::render_with_engine(*saved, 0, 72), testing::render_with_poppler(*saved, 0, 72)}) {
    ASSERT_TRUE(rendered);
    // At 72 dpi a pixel is a point. (0.5, 0.6) is (306, 475.2) from the lower left, inside the
    // box, and (0.1, 0.1) is well outside it.
    const auto inside = rendered->at_fraction(0.5, 0.6);
    const auto outside = rendered->at_fraction(0.1, 0.1);
    EXPECT_NEAR(inside[0], 16, 3);
    EXPECT_NEAR(inside[1], 24, 3);
    EXPECT_NEAR(inside[2], 48, 3);
    EXPECT_EQ(outside, (std::array<std::uint8_t, 3>{255, 255, 255}));
  }
}

TEST_F(StampOnPage, OpacityIsFoldedIntoTheAlpha) {
  auto half =
      stamp(TestPage{}, Stamp{.page = 0, .x = 0.25f, .y = 0.5f, .width = 0.5f, .opacity = 0.5f}, ink_block());
  ASSERT_TRUE(half) << half.error().display();
  const auto rendered = testing::render_with_poppler(*half, 0, 72);
  ASSERT_TRUE(rendered);
  // Alpha 128 over white: about half-way between the ink and the paper.
  const auto inside = rendered->at_fraction(0.5, 0.6);
  // Alpha 255 × 0.5 = 127.5 rounds to 128. Red is 255 − 239 × 128/255 ≈ 135 and blue is 255 − 207
  // × 128/255 ≈ 151.
  EXPECT_NEAR(inside[0], 135, 4);
  EXPECT_NEAR(inside[2], 151, 4);

  auto invisible =
      stamp(TestPage{}, Stamp{.page = 0, .x = 0.25f, .y = 0.5f, .width = 0.5f, .opacity = 0.0f}, ink_block());
  ASSERT_TRUE(invisible) << invisible.error().display();
  EXPECT_EQ(last_object(*invisible).first, 1);  // still placed
  // Every alpha is 0, so the image draws nothing and the paper stays white.
  const auto clear = testing::render_with_engine(*invisible, 0, 72);
  EXPECT_EQ(clear->at_fraction(0.5, 0.6), (std::array<std::uint8_t, 3>{255, 255, 255}));
}

TEST_F(StampOnPage, TurnsAboutTheCentreOfItsBox) {
  auto saved = stamp(TestPage{}, Stamp{.page = 0, .x = 0.25f, .y = 0.5f, .width = 0.5f, .rotation_deg = 30},
                     ink_block());
  ASSERT_TRUE(saved) << saved.error().display();
  const auto [count, box] = last_object(*saved);
  // A 306 × 153 box turned by 30 degrees has an upright bounding box of 306·cos + 153·sin by
  // 306·sin + 153·cos. Its centre stays at (153 + 153, 396 + 76.5).
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  EXPECT_NEAR(box.right - box.left, 306 * c + 153 * s, 0.1);
  EXPECT_NEAR(box.top - box.bottom, 306 * s + 153 * c, 0.1);
  EXPECT_NEAR((box.left + box.right) / 2, 306, 0.05);
  EXPECT_NEAR((box.bottom + box.top) / 2, 472.5, 0.05);
}

TEST_F(StampOnPage, OnATurnedPageItStandsUprightOnTheDisplay) {
  // Shown as 792 × 612: the stamp is 396 × 198 points as seen, at the shown
  // lower-left corner, which is the unrotated page's lower-right corner.
  auto saved = stamp(TestPage{.rotate = 90}, Stamp{.page = 0, .x = 0, .y = 0, .width = 0.5f}, ink_block());
  ASSERT_TRUE(saved) << saved.error().display();
  const auto [count, box] = last_object(*saved);
  EXPECT_NEAR(box.right - box.left, 198, 0.05);  // turned in unrotated space
  EXPECT_NEAR(box.top - box.bottom, 396, 0.05);
  // Traced through the 90-degree case of stamp_matrix: the shown centre (198, 99) becomes (612 −
  // 99, 198) in unrotated space.
  EXPECT_NEAR((box.left + box.right) / 2, 612 - 99, 0.05);
  EXPECT_NEAR((box.bottom + box.top) / 2, 198, 0.05);
  const auto rendered = testing::render_with_engine(*saved, 0, 72);
  ASSERT_TRUE(rendered);
  EXPECT_EQ(rendered->width, 792);
  // (0.25, 0.15) of the 792 × 612 rendering is (198, 91.8), inside the 396 × 198 stamp. (0.75,
  // 0.15) lies right of it.
  EXPECT_NEAR(rendered->at_fraction(0.25, 0.15)[2], 48, 3);  // lower left of the shown page
  EXPECT_EQ(rendered->at_fraction(0.75, 0.15), (std::array<std::uint8_t, 3>{255, 255, 255}));
}

TEST_F(StampOnPage, RefusesBrokenPicturesAndMissingPages) {
  ExtractedSignature short_one = ink_block();
  // This leaves 3199 bytes, one short of 3200, so pixels_fill fails and the Malformed error comes
  // back.
  short_one.rgba.pop_back();
  auto too_short = stamp(TestPage{}, Stamp{.page = 0, .width = 0.5f}, short_one);
  ASSERT_FALSE(too_short);
  EXPECT_EQ(too_short.error().message(), "повреждённое изображение подписи");

  ExtractedSignature long_one = ink_block();
  // This gives 3204 bytes, which pass pixels_fill, but 801 pixels do not fill 800 exactly. That
  // case is refused as an engine failure.
  long_one.rgba.insert(long_one.rgba.end(), {1, 2, 3, 4});
  auto too_long = stamp(TestPage{}, Stamp{.page = 0, .width = 0.5f}, long_one);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().kind(), CoreErrorKind::Pdfium);

  // The plan is checked before stamping; the stamp itself still refuses.
  testing::write_file(dir / "one.pdf", testing::make_pdf({TestPage{}}));
  auto opened = open_document_file((dir / "one.pdf").string(), std::nullopt);
  ASSERT_TRUE(opened);
  // add_image_stamp must be called with the PDFium lock held.
  PdfiumLock lock;
  auto past_end =
      add_image_stamp(lock, opened->document->loaded_mut(), Stamp{.page = 1, .width = 0.5f}, ink_block());
  ASSERT_FALSE(past_end);
  EXPECT_EQ(past_end.error().display(), "страница 2 не существует (в документе 1)");
}

TEST_F(StampOnPage, ANonPositiveWidthGivesOnePointKeepingTheAspect) {
  // fmax(−3 × 612, 1) gives 1 point, and the 20/40 aspect makes the stamp 0.5 point high.
  auto saved = stamp(TestPage{}, Stamp{.page = 0, .x = 0.5f, .y = 0.5f, .width = -3}, ink_block());
  ASSERT_TRUE(saved) << saved.error().display();
  const auto [count, box] = last_object(*saved);
  EXPECT_NEAR(box.right - box.left, 1, 0.001);
  EXPECT_NEAR(box.top - box.bottom, 0.5, 0.001);
}

}  // namespace
}  // namespace tavorin::pdf
