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

#include "engine/engine_matrix.h"
#include "objects/object_bounds.h"
#include "objects/redaction_check.h"
#include "testing/cover_checks.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// The `number`th image of page `page` as pdfimages writes it (a picture
// as 8-bit RGB, a soft mask as grey, a 1-bit one as black and white, given
// here as RGB too).
std::optional<testing::RgbImage> extracted(const fs::path& pdf, int page, const fs::path& dir, int number) {
  const fs::path prefix = dir / "picture";
  const std::string command = fmt::format("pdfimages -q -f {0} -l {0} '{1}' '{2}' 2>/dev/null", page + 1,
                                          pdf.string(), prefix.string());
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::optional<testing::RgbImage> image;
  for (const char* kind : {"ppm", "pgm", "pbm"}) {
    const std::string name = fmt::format("{}-{:03}.{}", prefix.string(), number, kind);
    std::ifstream in(name, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, most = 255;
    in >> magic >> width >> height;
    if (magic != "P4") in >> most;
    in.get();
    const int channels = magic == "P6" ? 3 : 1;
    if (!in || (magic != "P6" && magic != "P5" && magic != "P4") || most != 255 || width <= 0 || height <= 0)
      continue;
    std::vector<std::uint8_t> samples(std::size_t(width) * height * channels);
    if (magic == "P4") {
      // Rows of bits padded to whole bytes, 1 for black.
      const std::size_t row = (std::size_t(width) + 7) / 8;
      std::vector<std::uint8_t> bits(row * height);
      in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
      for (std::size_t y = 0; y < std::size_t(height); ++y) {
        for (std::size_t x = 0; x < std::size_t(width); ++x)
          samples[y * width + x] = (bits[y * row + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      }
    } else {
      in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    }
    if (!in) continue;
    image = testing::RgbImage{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    for (std::size_t i = 0; i < image->rgb.size(); ++i) image->rgb[i] = samples[channels == 3 ? i : i / 3];
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("picture-")) fs::remove(entry.path());
  }
  return image;
}

// Counts, for the left half of `after` (the part wholly under the cover)
// the pixels of value `painted`, and for its right half the pixels that
// differ from `before`.
void expect_left_half_painted(const testing::RgbImage& before, const testing::RgbImage& after,
                              std::uint8_t painted) {
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  const int half = before.width / 2;
  int covered = 0, kept = 0, changed = 0;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const std::size_t i = (std::size_t(y) * before.width + x) * 3;
      const bool same = std::equal(&after.rgb[i], &after.rgb[i] + 3, &before.rgb[i]);
      const bool is_painted =
          after.rgb[i] == painted && after.rgb[i + 1] == painted && after.rgb[i + 2] == painted;
      if (x < half - 1) covered += is_painted;
      if (x > half) {
        kept += same;
        changed += !same;
      }
    }
  }
  EXPECT_EQ(covered, (half - 1) * before.height) << "the covered pixels are painted out";
  EXPECT_EQ(changed, 0) << "the pixels beside the cover are kept";
  EXPECT_GT(kept, 0);
}

struct PictureFile {
  const char* name;
  int pages;
  // Whether pdfimages reads the original picture (it cannot inflate
  // Ghostscript's inline one, which poppler draws all the same): if not,
  // the pixels kept are proven by the page drawn outside the cover alone.
  bool original_extracted = true;
  // What pdfimages shows covered pixels as: white, or for a stencil mask
  // the samples that do not paint, as it writes them.
  std::uint8_t painted = 255;
  // The same for the picture's mask (a soft mask: transparent; a stencil
  // given as /Mask: masked out), or -1 for a picture without one.
  int mask_painted = -1;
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
      if (api.FPDFPageObj_GetType(object) == engine_const::kPageObjForm) {
        // A picture drawn by a form on the page, where the form draws it.
        FS_MATRIX form{};
        ASSERT_TRUE(api.FPDFPageObj_GetMatrix(object, &form));
        for (int k = 0; k < api.FPDFFormObj_CountObjects(object); ++k) {
          FPDF_PAGEOBJECT child = api.FPDFFormObj_GetObject(object, static_cast<unsigned long>(k));
          const auto corners = page_object_corners(api, child);
          if (api.FPDFPageObj_GetType(child) == engine_const::kPageObjImage && corners)
            picture = box_around(transform_corners(*corners, engine_matrix(form)));
        }
      }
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
  plan.markups = {testing::white_cover(cover, frame, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  // The check before saving does not warn of what the save cuts.
  auto document = testing::open_fixture(GetParam().name);
  ASSERT_TRUE(document);
  const auto blocked = redaction_blocked(
      *document, 0,
      {static_cast<float>(cover.left / frame.width), static_cast<float>(cover.bottom / frame.height),
       static_cast<float>(cover.width() / frame.width), static_cast<float>(cover.height() / frame.height)});
  ASSERT_TRUE(blocked) << blocked.error().display();
  EXPECT_FALSE(*blocked);

  const auto after = extracted(out, 0, dir.path(), 0);
  const auto before = GetParam().original_extracted ? extracted(source, 0, dir.path(), 0) : after;
  ASSERT_TRUE(before && after);
  expect_left_half_painted(*before, *after, GetParam().painted);
  if (GetParam().mask_painted >= 0) {
    // Under the cover the picture is made wholly transparent.
    const auto mask_before = extracted(source, 0, dir.path(), 1);
    const auto mask_after = extracted(out, 0, dir.path(), 1);
    ASSERT_TRUE(mask_before && mask_after);
    expect_left_half_painted(*mask_before, *mask_after, static_cast<std::uint8_t>(GetParam().mask_painted));
  }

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
// deflated, so no pixel beside the cover changes), an inline picture (the
// page draws its copy by name instead) and a picture with a soft mask;
// PNGs at 1, 2 and 16 bits and a 4-bit palette one as img2pdf stores them
// (deflated rows with the PNG's predictors), an RGB TIFF as tiff2pdf
// stores it (with the TIFF predictor), and a 2-bit palette picture
// Ghostscript writes inline, its palette named in the resources or (the
// same file edited) written out in the picture; stencil masks as
// Ghostscript writes them, as an image XObject (/Decode [0 1] and [1 0])
// and inline, whose covered samples become those that do not paint
// (pdfimages shows them as they are stored: black for 1, white for 0),
// and a picture masked by a stencil (/Mask), masked out under the cover;
// the stencil drawn by a form (pdfTeX's inclusion of its page).
INSTANTIATE_TEST_SUITE_P(
    Pictures, CoverOverPartOfAPicture,
    ::testing::Values(PictureFile{"pdflatex-shared-forms.pdf", 3}, PictureFile{"pdflatex-image.pdf", 1},
                      PictureFile{"ghostscript-inline-image.pdf", 1, false},
                      PictureFile{"pdflatex-soft-mask.pdf", 1, true, 255, 0},
                      PictureFile{"img2pdf-bilevel.pdf", 1}, PictureFile{"img2pdf-grey2.pdf", 1},
                      PictureFile{"img2pdf-grey16.pdf", 1}, PictureFile{"img2pdf-palette.pdf", 1},
                      PictureFile{"tiff2pdf-predictor.pdf", 1},
                      PictureFile{"ghostscript-inline-palette.pdf", 1, false},
                      PictureFile{"ghostscript-inline-palette-written.pdf", 1, false},
                      PictureFile{"ghostscript-stencil.pdf", 1, true, 0},
                      PictureFile{"ghostscript-stencil-inverted.pdf", 1, true, 255},
                      PictureFile{"ghostscript-stencil-inline.pdf", 1, false, 0},
                      PictureFile{"ghostscript-masked-picture.pdf", 1, true, 255, 0},
                      PictureFile{"pdflatex-stencil-form.pdf", 1, true, 0}),
    [](const auto& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tavorin::pdf
