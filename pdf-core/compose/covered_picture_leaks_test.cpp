// A cover leaves no covered picture data in the saved file, or the check
// before saving warns of it: a picture drawn through a finer soft mask (a
// heading printed as a picture with a mask) has the mask cut at its own
// size, a picture that is its own soft mask reaches no original through
// the mask's copy, a picture drawn once more through a flat matrix draws
// its copy there too; an inline picture cut short, which the engine does
// not draw while poppler does, is warned of.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file as qpdf writes what its pages reach, streams decoded where qpdf
// decodes them (not JPEG).
std::string reached_uncompressed(const fs::path& pdf, const fs::path& dir) {
  const fs::path out = dir / "reached.pdf";
  const std::string command = fmt::format("qpdf --stream-data=uncompress --object-streams=disable '{}' '{}'",
                                          pdf.string(), out.string());
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return {};
  return file_text(out);
}

// The data of object `number` of `pdf` as `reached_uncompressed` holds
// it: decoded, but a JPEG as stored.
std::string object_data(const fs::path& pdf, int number, const fs::path& dir) {
  const fs::path out = dir / "object.bin";
  const std::string shown =
      fmt::format("qpdf --show-object={} '{}' > '{}'", number, pdf.string(), out.string());
  if (std::system((shown + " 2>/dev/null").c_str()) != 0) return {};
  const bool jpeg = file_text(out).find("/DCTDecode") != std::string::npos;
  const std::string command =
      fmt::format("qpdf --show-object={} {} '{}' > '{}'", number,
                  jpeg ? "--raw-stream-data" : "--filtered-stream-data", pdf.string(), out.string());
  if (std::system((command + " 2>/dev/null").c_str()) != 0) return {};
  return file_text(out);
}

struct LeakCase {
  const char* name;
  int object;  // the picture (or mask) whose original must not stay
  // The cover across the picture, as fractions of its width: from, to.
  float from, to;
};

class CoverOverAPicture : public ::testing::TestWithParam<LeakCase> {};

TEST_P(CoverOverAPicture, LeavesNoOriginalOfItAndNeedsNoWarning) {
  const LeakCase& leak = GetParam();
  const fs::path source = testing::fixture_pdf(leak.name);
  testing::TempDir dir;
  PdfRect picture{};
  testing::PageFrame frame;
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
    for (int i = 0; i < api.FPDFPage_CountObjects(handle); ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(handle, i);
      PdfRect box{};
      if (api.FPDFPageObj_GetType(object) == engine_const::kPageObjImage &&
          api.FPDFPageObj_GetBounds(object, &box.left, &box.bottom, &box.right, &box.top) &&
          box.width() > 100) {
        picture = box;
      }
    }
  });
  ASSERT_GT(picture.width(), 100);
  const PdfRect cover{picture.left + leak.from * picture.width(), picture.bottom - 5,
                      picture.left + leak.to * picture.width(), picture.top + 5};
  const std::string original = object_data(source, leak.object, dir.path());
  ASSERT_GT(original.size(), 0u);
  ASSERT_NE(reached_uncompressed(source, dir.path()).find(original), std::string::npos);

  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(cover, frame, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  EXPECT_EQ(reached_uncompressed(out, dir.path()).find(original), std::string::npos)
      << "the saved file still reaches the covered picture as it was";

  auto document = testing::open_fixture(leak.name);
  ASSERT_TRUE(document);
  const auto blocked = redaction_blocked(*document, 0,
                                         {cover.left / frame.width, cover.bottom / frame.height,
                                          cover.width() / frame.width, cover.height() / frame.height});
  ASSERT_TRUE(blocked) << blocked.error().display();
  EXPECT_FALSE(*blocked);

  // Outside the cover the page is drawn as it was.
  for (const bool poppler : {false, true}) {
    SCOPED_TRACE(poppler ? "poppler" : "engine");
    const auto before =
        poppler ? testing::render_with_poppler(source, 0, 72) : testing::render_with_engine(source, 0, 72);
    const auto after =
        poppler ? testing::render_with_poppler(out, 0, 72) : testing::render_with_engine(out, 0, 72);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(testing::differing_outside(*before, *after, frame, cover, 2), 0);
  }
}

// The heading's mask (object 7) under a cover across the middle of one of
// the two picture columns, so no pixel of the picture itself lies wholly
// under it; a picture that is its own soft mask; a JPEG drawn again
// through a zero matrix.
INSTANTIATE_TEST_SUITE_P(Pictures, CoverOverAPicture,
                         ::testing::Values(LeakCase{"chromium-mask-heading.pdf", 7, 0.1f, 0.4f},
                                           LeakCase{"img2pdf-grey2-self-mask.pdf", 6, 0.0f, 0.5f},
                                           LeakCase{"pdflatex-image-flat-draw.pdf", 9, 0.0f, 0.5f}),
                         [](const auto& param) { return std::to_string(param.index); });

TEST(CheckBeforeSaving, WarnsOfAnInlinePictureCutShortThatTheEngineDoesNotDraw) {
  // Over the whole page: the page's text lies wholly under the cover and
  // leaves with it; the inline picture the engine reads is cut; the one
  // cut short stays for poppler to draw.
  for (const auto& [name, warned] : {std::pair{"ghostscript-inline-image.pdf", false},
                                     std::pair{"ghostscript-inline-cut-short.pdf", true}}) {
    SCOPED_TRACE(name);
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document);
    const auto blocked = redaction_blocked(*document, 0, {0, 0, 1, 1});
    ASSERT_TRUE(blocked) << blocked.error().display();
    EXPECT_EQ(*blocked, warned);
  }
}

}  // namespace
}  // namespace tavorin::pdf
