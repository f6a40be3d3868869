// Covered pages written into the saved file show what the engine's own
// clearing shows, keep the text after what they took in its place, and
// leave no trace of the covered words in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "compose/apply_edit_plan.h"
#include "document/open_file.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::extra_object_id;
using testing::make_pdf;
using testing::make_stream;
using testing::TestPage;

std::expected<void, CoreError> apply_to_file(const fs::path& input, const EditPlan& plan,
                                             const fs::path& output, OverlayRoute route) {
  auto opened = open_document_file(input.string(), std::nullopt);
  if (!opened) return std::unexpected(opened.error());
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::expected<void, CoreError> result;
  {
    PdfiumLock lock;
    result = apply_edit_plan(lock, plan, opened->document->loaded_mut(), {}, fd, nullptr, route);
  }
  ::close(fd);
  return result;
}

// Pixels whose colour differs by more than anti-aliasing does, outside
// `skipped` (fractions of the picture from its top-left corner: left, top,
// right, bottom).
int differing(const testing::RgbImage& a, const testing::RgbImage& b,
              const std::vector<std::array<double, 4>>& skipped = {}) {
  if (a.width != b.width || a.height != b.height) return -1;
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const double fx = (x + 0.5) / a.width, fy = (y + 0.5) / a.height;
      if (std::any_of(skipped.begin(), skipped.end(),
                      [&](const auto& r) { return fx >= r[0] && fx <= r[2] && fy >= r[1] && fy <= r[3]; })) {
        continue;
      }
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 48) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

// Pixels of `picture` inside `area` (as above) that are not white.
int not_white(const testing::RgbImage& picture, const std::array<double, 4>& area) {
  int count = 0;
  for (int y = static_cast<int>(area[1] * picture.height) + 1; y < area[3] * picture.height - 1; ++y) {
    for (int x = static_cast<int>(area[0] * picture.width) + 1; x < area[2] * picture.width - 1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * 3;
      if (picture.rgb[i] < 240 || picture.rgb[i + 1] < 240 || picture.rgb[i + 2] < 240) ++count;
    }
  }
  return count;
}

// A cover over `left`..`right` x `bottom`..`top` points of page `page` (612 x 792, upright).
Markup cover(std::uint64_t page, float left, float bottom, float right, float top) {
  return Markup{MarkupKind::Cover, page, left / 612, bottom / 792, (right - left) / 612, (top - bottom) / 792,
                {255, 255, 255},   1.0f};
}

// Lines of text whose middle show is covered, with the shows after it on
// the same line continuing its pen: plainly, with kerning, scaling and
// spacing, after a line move with spacing and under a rise; then pictures,
// a form and paths under a cover.
std::string covered_document() {
  const std::string objects =
      fmt::format("/XObject << /Im1 {} 0 R /Fm1 {} 0 R >>", extra_object_id(5, 0), extra_object_id(5, 1));
  return make_pdf(
      {TestPage{.content = "BT /F1 14 Tf 72 700 Td (AAAA) Tj (BBBB) Tj (CCCC) Tj ET"},
       TestPage{.content =
                    "BT /F1 14 Tf 120 Tz 1 Tc 3 Tw 72 600 Td [(AA) -200 (BB)] TJ ( CC ) Tj [(EE)] TJ ET"},
       TestPage{.content =
                    "BT /F1 12 Tf 20 TL 72 500 Td (first) Tj (second) ' 2 1 (third) \" 5 Ts (fourth) Tj "
                    "-5 Ts [-300] TJ (fifth) Tj ET"},
       TestPage{.content = "q 40 0 0 40 100 100 cm /Im1 Do Q q 1 0 0 1 200 100 cm /Fm1 Do Q "
                           "0 0 1 rg 100 200 30 30 re f 1 0 0 rg 90 300 200 20 re f "
                           "BT /F1 12 Tf 300 110 Td (beside) Tj ET",
                .resources = objects},
       TestPage{
           .rotate = 90,
           .content = "q 1.5 0 0 1.5 0 0 cm BT /F1 10 Tf 50 300 Td (turned) Tj ( away) Tj ( here) Tj ET Q"}},
      {make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                   "FF000000FF000000FF0000FF>"),
       make_stream("/Type /XObject /Subtype /Form /BBox [0 0 30 30]", "0 1 0 rg 0 0 30 30 re f")});
}

EditPlan covering_plan() {
  EditPlan plan = testing::whole_document_plan(5);
  plan.markups = {
      cover(0, 115, 695, 140, 715), cover(1, 140, 595, 155, 615), cover(2, 75, 458, 95, 468),
      cover(3, 95, 95, 260, 240),
      // The turned page shows 792 x 612: over " away" (x 117..157, y 450..461 unturned).
      Markup{
          MarkupKind::Cover, 4, 445.0f / 792, 462.0f / 612, 20.0f / 792, 25.0f / 612, {255, 255, 255}, 1.0f}};
  return plan;
}

// Where page `page` of covered_document() changes, as `differing` skips it:
// the cover, and the whole of each text it touches (shown page, points).
std::array<double, 4> changed_area(int page) {
  struct Area {
    double left, bottom, right, top, width, height;
  };
  const Area areas[] = {{109, 695, 147, 715, 612, 792},  // BBBB
                        {124, 595, 171, 615, 612, 792},  // " CC "
                        {72, 458, 101, 470, 612, 792},   // third
                        {95, 95, 260, 240, 612, 792},
                        {445, 455, 465, 495, 792, 612}};  // " away", turned
  const Area& a = areas[page];
  return {a.left / a.width, 1 - a.top / a.height, a.right / a.width, 1 - a.bottom / a.height};
}

// The cover's area on its shown page.
std::array<double, 4> shown_area(const Markup& cover) {
  return {cover.x, 1 - cover.y - cover.height, cover.x + cover.width, 1 - cover.y};
}

TEST(CoveredPages, ShowWhatTheEnginesClearingShows) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf", covered_document());
  const EditPlan plan = covering_plan();
  ASSERT_TRUE(apply_to_file(dir / "in.pdf", plan, dir / "file.pdf", OverlayRoute::SavedFile));
  ASSERT_TRUE(apply_to_file(dir / "in.pdf", plan, dir / "engine.pdf", OverlayRoute::Engine));
  EXPECT_EQ(testing::qpdf_problems(dir / "file.pdf"), "");
  EXPECT_EQ(testing::poppler_complaints(dir / "file.pdf"), "");

  // Outside its cover and the text it touched a page shows what it showed;
  // inside, the cover. The
  // engine's own clearing shows the same on pages whose other text it
  // writes back as it was (it drops the spacing of the others).
  using Render = std::function<std::optional<testing::RgbImage>(const fs::path&, int)>;
  const Render renders[] = {
      [](const fs::path& pdf, int page) { return testing::render_with_engine(pdf, page, 72); },
      [](const fs::path& pdf, int page) { return testing::render_with_poppler(pdf, page, 72); }};
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    const auto area = shown_area(plan.markups[page]);
    const auto changed = changed_area(page);
    for (const Render& render : renders) {
      const auto ours = render(dir / "file.pdf", page);
      const auto engine = render(dir / "engine.pdf", page);
      const auto plain = render(dir / "in.pdf", page);
      ASSERT_TRUE(ours && engine && plain);
      EXPECT_LE(differing(*ours, *plain, {changed}), 4);
      EXPECT_EQ(not_white(*ours, area), 0);
      EXPECT_GT(not_white(*plain, area), 10);
      if (page == 0 || page == 3) {
        // The engine takes the whole text a cover touches, the saved file
        // only its glyphs under the cover (page 0 keeps BBBB's first and last B).
        EXPECT_LE(differing(*ours, *engine, {changed}), 4);
      }
    }
  }
  const std::string text = testing::text_with_poppler(dir / "file.pdf");
  for (const char* kept :
       {"AAAA", "CCCC", "AA BB", "EE", "first", "second", "fourth", "fifth", "beside", "turned", "here"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
  }
  const std::string readable = testing::qpdf_readable(dir / "file.pdf");
  const std::string bytes = testing::read_file(dir / "file.pdf");
  for (const char* gone : {"BBBB", "CC )", "third", "away"}) {
    EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    EXPECT_EQ(readable.find(gone), std::string::npos) << gone;
    EXPECT_EQ(bytes.find(gone), std::string::npos) << gone << ": an earlier version of the page stays";
  }
}

// Two pages drawn by one content stream: covering one leaves the other as it was.
TEST(CoveredPages, AStreamAnotherPageDrawsStays) {
  testing::TempDir dir;
  testing::write_file(
      dir / "in.pdf",
      testing::assemble_pdf(
          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
           "/Contents 5 0 R >>",
           make_stream("", "BT /F1 14 Tf 72 700 Td (Shared words) Tj ET"),
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
           "/Contents 5 0 R >>"}));
  EditPlan plan = testing::whole_document_plan(2);
  plan.markups = {cover(0, 60, 690, 300, 720)};
  ASSERT_TRUE(testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  const std::string text = testing::text_with_poppler(dir / "out.pdf");
  // Once, on the second page.
  const auto first = text.find("Shared words");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("Shared words", first + 1), std::string::npos) << text;
  EXPECT_GT(first, text.find('\f'));
}

// Content in a filter the saved file's writer does not read is cleared by
// the engine: the same result, written page by page.
TEST(CoveredPages, ContentTheUpdateCannotReadIsClearedByTheEngine) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf",
                      testing::assemble_pdf(
                          {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 "
                           "3 0 R >> >> /Contents 5 0 R >>",
                           // BT /F1 14 Tf 72 700 Td (Hidden) Tj (Seen) Tj ET, in hex digits.
                           make_stream("/Filter /ASCIIHexDecode",
                                       "4254202f463120313420546620373220373030205464202848696464656e29"
                                       "20546a20285365656e2920546a204554>")}));
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {cover(0, 80, 695, 100, 715)};
  ASSERT_TRUE(testing::save_plan_of(dir / "in.pdf", plan, dir / "out.pdf"));
  EXPECT_EQ(testing::qpdf_problems(dir / "out.pdf"), "");
  const std::string text = testing::text_with_poppler(dir / "out.pdf");
  EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;
  EXPECT_NE(text.find("Seen"), std::string::npos) << text;
}

}  // namespace
}  // namespace tavorin::pdf
