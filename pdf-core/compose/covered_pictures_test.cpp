// A cover over part of a picture paints out the pixels under it in the
// saved file and keeps every other pixel: the picture poppler takes out of
// the saved page is white under the cover and the picture as it was beside
// it, and the page drawn outside the cover is the page as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// The first picture of page `page` as pdfimages writes it (PPM, 8-bit RGB).
std::optional<testing::RgbImage> first_picture(const fs::path& pdf, int page, const fs::path& dir) {
  const fs::path prefix = dir / "picture";
  const std::string command = fmt::format("pdfimages -q -f {0} -l {0} '{1}' '{2}' 2>/dev/null", page + 1,
                                          pdf.string(), prefix.string());
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::ifstream in(prefix.string() + "-000.ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  if (magic != "P6" || most != 255 || width <= 0 || height <= 0) return std::nullopt;
  testing::RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return std::nullopt;
  fs::remove(prefix.string() + "-000.ppm");
  return image;
}

struct PictureFile {
  const char* name;
  int pages;
  // Whether pdfimages reads the original picture (it cannot inflate
  // Ghostscript's inline one, which poppler draws all the same): if not,
  // the pixels kept are proven by the page drawn outside the cover alone.
  bool original_extracted = true;
};

class CoverOverPartOfAPicture : public ::testing::TestWithParam<PictureFile> {};

TEST_P(CoverOverPartOfAPicture, PaintsOutThePixelsUnderItAndKeepsTheRest) {
  const fs::path source = testing::fixture_pdf(GetParam().name);
  const int pages = GetParam().pages;
  testing::TempDir dir;
  PdfRect picture{};
  testing::PageFrame frame;
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjImage) continue;
      ASSERT_TRUE(
          api.FPDFPageObj_GetBounds(object, &picture.left, &picture.bottom, &picture.right, &picture.top));
    }
  });
  ASSERT_GT(picture.width(), 100);
  // The left half of the picture, and beyond it above, below and to the left.
  const PdfRect cover{picture.left - 5, picture.bottom - 5, picture.left + picture.width() / 2,
                      picture.top + 5};
  EditPlan plan = testing::whole_document_plan(static_cast<std::uint32_t>(pages));
  plan.markups = {Markup{MarkupKind::Cover,
                         0,
                         cover.left / frame.width,
                         cover.bottom / frame.height,
                         cover.width() / frame.width,
                         cover.height() / frame.height,
                         {255, 255, 255},
                         1.0f}};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  const auto after = first_picture(out, 0, dir.path());
  const auto before = GetParam().original_extracted ? first_picture(source, 0, dir.path()) : after;
  ASSERT_TRUE(before && after);
  ASSERT_EQ(after->width, before->width);
  ASSERT_EQ(after->height, before->height);
  const int half = before->width / 2;
  int white = 0, kept = 0, changed = 0;
  for (int y = 0; y < before->height; ++y) {
    for (int x = 0; x < before->width; ++x) {
      const std::size_t i = (std::size_t(y) * before->width + x) * 3;
      const bool same = std::equal(&after->rgb[i], &after->rgb[i] + 3, &before->rgb[i]);
      const bool is_white = after->rgb[i] == 255 && after->rgb[i + 1] == 255 && after->rgb[i + 2] == 255;
      if (x < half - 1) white += is_white;
      if (x > half) {
        kept += same;
        changed += !same;
      }
    }
  }
  EXPECT_EQ(white, (half - 1) * before->height) << "the covered pixels are painted out";
  EXPECT_EQ(changed, 0) << "the pixels beside the cover are kept";
  EXPECT_GT(kept, 0);

  // The page outside the cover, and the other pages, drawn as they were.
  for (int page = 0; page < pages; ++page) {
    for (const bool poppler : {false, true}) {
      SCOPED_TRACE(fmt::format("page {} {}", page, poppler ? "poppler" : "engine"));
      const auto drawn_before = poppler ? testing::render_with_poppler(source, page, 100)
                                        : testing::render_with_engine(source, page, 100);
      const auto drawn_after = poppler ? testing::render_with_poppler(out, page, 100)
                                       : testing::render_with_engine(out, page, 100);
      ASSERT_TRUE(drawn_before && drawn_after);
      const PdfRect skipped = page == 0 ? cover : PdfRect{-10, -10, -10, -10};
      EXPECT_EQ(testing::differing_outside(*drawn_before, *drawn_after, frame, skipped, 2), 0);
    }
  }
}

// A PNG picture stored deflated, a JPEG photo (its copy is written
// deflated, so no pixel beside the cover changes) and an inline picture
// (the page draws its copy by name instead).
INSTANTIATE_TEST_SUITE_P(Pictures, CoverOverPartOfAPicture,
                         ::testing::Values(PictureFile{"pdflatex-shared-forms.pdf", 3},
                                           PictureFile{"pdflatex-image.pdf", 1},
                                           PictureFile{"ghostscript-inline-image.pdf", 1, false}),
                         [](const auto& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tavorin::pdf
