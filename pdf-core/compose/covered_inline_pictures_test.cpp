// Pictures written inline in a page's content in printable data, ASCII85
// or hex digits (alone or over Flate), as ReportLab writes them: a cover
// over part of one paints out the pixels under it in the saved file and
// keeps the rest, and the check before saving does not warn of it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

#include "objects/redaction_check.h"
#include "testing/cover_checks.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// The `number`th picture of page 1 as pdfimages writes it (8-bit RGB).
std::optional<testing::RgbImage> extracted(const fs::path& pdf, const fs::path& dir, int number) {
  const fs::path prefix = dir / "picture";
  if (std::system(fmt::format("pdfimages -q -f 1 -l 1 '{}' '{}'", pdf.string(), prefix.string()).c_str()) !=
      0)
    return std::nullopt;
  std::ifstream in(fmt::format("{}-{:03}.ppm", prefix.string(), number), std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  if (!in || magic != "P6" || most != 255 || width <= 0 || height <= 0) return std::nullopt;
  testing::RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("picture-")) fs::remove(entry.path());
  }
  if (!in) return std::nullopt;
  return image;
}

struct InlinePicture {
  const char* fixture;
  int number;  // the picture's place among the page's pictures
};

class CoverOverAnInlinePicture : public ::testing::TestWithParam<InlinePicture> {};

TEST_P(CoverOverAnInlinePicture, PaintsOutThePixelsUnderIt) {
  const auto [fixture, number] = GetParam();
  const fs::path source = testing::fixture_pdf(fixture);
  testing::TempDir dir;
  PdfRect picture{};
  testing::PageFrame frame;
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
    int seen = 0;
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjImage || seen++ != number) continue;
      ASSERT_TRUE(
          api.FPDFPageObj_GetBounds(object, &picture.left, &picture.bottom, &picture.right, &picture.top));
    }
  });
  ASSERT_GT(picture.width(), 100);
  // The left half of the picture, and a little beyond it on the other sides.
  const PdfRect cover{picture.left - 2, picture.bottom - 2, picture.left + picture.width() / 2,
                      picture.top + 2};
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(cover, frame, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  auto document = testing::open_fixture(fixture);
  ASSERT_TRUE(document);
  const auto blocked = redaction_blocked(
      *document, 0,
      {static_cast<float>(cover.left / frame.width), static_cast<float>(cover.bottom / frame.height),
       static_cast<float>(cover.width() / frame.width), static_cast<float>(cover.height() / frame.height)});
  ASSERT_TRUE(blocked) << blocked.error().display();
  EXPECT_FALSE(*blocked) << "the check before saving warns of a picture the save cuts";

  // The picture's samples: white in its left half, as they were in its right half.
  const auto before = extracted(source, dir.path(), number);
  const auto after = extracted(out, dir.path(), number);
  ASSERT_TRUE(before && after);
  ASSERT_EQ(after->width, before->width);
  ASSERT_EQ(after->height, before->height);
  int white = 0, changed = 0;
  const int half = before->width / 2;
  for (int y = 0; y < before->height; ++y) {
    for (int x = 0; x < before->width; ++x) {
      const std::size_t i = (std::size_t(y) * before->width + x) * 3;
      if (x < half - 1) white += after->rgb[i] == 255 && after->rgb[i + 1] == 255 && after->rgb[i + 2] == 255;
      if (x > half) changed += !std::equal(&after->rgb[i], &after->rgb[i] + 3, &before->rgb[i]);
    }
  }
  EXPECT_EQ(white, (half - 1) * before->height);
  EXPECT_EQ(changed, 0);
  // Outside the cover the page is drawn as it was.
  for (const bool poppler : {false, true}) {
    SCOPED_TRACE(poppler ? "poppler" : "engine");
    const auto drawn_before =
        poppler ? testing::render_with_poppler(source, 0, 100) : testing::render_with_engine(source, 0, 100);
    const auto drawn_after =
        poppler ? testing::render_with_poppler(out, 0, 100) : testing::render_with_engine(out, 0, 100);
    ASSERT_TRUE(drawn_before && drawn_after);
    EXPECT_EQ(testing::differing_outside(*drawn_before, *drawn_after, frame, cover, 2), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ReportLabPages, CoverOverAnInlinePicture,
                         ::testing::Values(InlinePicture{"reportlab-inline-picture.pdf",
                                                         0},                                // ASCII85, Flate
                                           InlinePicture{"reportlab-inline-hex.pdf", 0},    // hex
                                           InlinePicture{"reportlab-inline-hex.pdf", 1}));  // hex, Flate

}  // namespace
}  // namespace tavorin::pdf
