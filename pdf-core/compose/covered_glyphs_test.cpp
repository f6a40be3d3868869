// A cover over a word of a real page takes out that word's glyphs and
// nothing else: pdftotext of the saved page lacks exactly the covered
// words, and the page drawn by the engine and by poppler outside the cover
// is the page as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"
#include "text/utf16.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// Words of page `page` (from 0) as pdftotext reads them, counted.
std::map<std::string, int> page_words(const fs::path& pdf, int page) {
  const std::string command =
      fmt::format("pdftotext -q -f {0} -l {0} '{1}' - 2>/dev/null", page + 1, pdf.string());
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    ::pclose(pipe);
  }
  std::map<std::string, int> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) ++words[word];
  return words;
}

struct PageFrame {
  float width = 0, height = 0;
};

// The box of the `occurrence`th (from 0) whole-word match of `word` on the
// page, as the engine measures its characters, and the page's size.
std::pair<PdfRect, PageFrame> word_box(const fs::path& pdf, int page, const std::string& word,
                                       int occurrence) {
  PdfRect box{1e9f, 1e9f, -1e9f, -1e9f};
  PageFrame frame;
  testing::inspect_page(pdf, page, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    frame = {api.FPDF_GetPageWidthF(handle), api.FPDF_GetPageHeightF(handle)};
    FPDF_TEXTPAGE text = api.FPDFText_LoadPage(handle);
    ASSERT_NE(text, nullptr);
    const std::u16string wanted = text::utf8_to_utf16(word);
    FPDF_SCHHANDLE search =
        api.FPDFText_FindStart(text, reinterpret_cast<FPDF_WIDESTRING>(wanted.c_str()),
                               engine_const::kMatchCase | engine_const::kMatchWholeWord, 0);
    bool found = false;
    for (int i = 0; i <= occurrence; ++i) found = api.FPDFText_FindNext(search);
    ASSERT_TRUE(found) << word;
    const int first = api.FPDFText_GetSchResultIndex(search);
    const int count = api.FPDFText_GetSchCount(search);
    for (int c = first; c < first + count; ++c) {
      double l = 0, r = 0, b = 0, t = 0;
      if (!api.FPDFText_GetCharBox(text, c, &l, &r, &b, &t)) continue;
      box = {std::min(box.left, float(l)), std::min(box.bottom, float(b)), std::max(box.right, float(r)),
             std::max(box.top, float(t))};
    }
    api.FPDFText_FindClose(search);
    api.FPDFText_ClosePage(text);
  });
  return {box, frame};
}

// Pixels of `a` outside `skipped` (page points, y up) grown by `margin`
// pixels that no pixel of `b` within one pixel of them matches: what
// differs beyond the glyph caches of the renderers, which rasterize a glyph
// at the sub-pixel offset of its first use on the page.
int differing_outside(const testing::RgbImage& a, const testing::RgbImage& b, const PageFrame& frame,
                      const PdfRect& skipped, int margin) {
  if (a.width != b.width || a.height != b.height) return -1;
  const double sx = a.width / frame.width, sy = a.height / frame.height;
  const int left = static_cast<int>(skipped.left * sx) - margin;
  const int right = static_cast<int>(skipped.right * sx) + margin;
  const int top = static_cast<int>((frame.height - skipped.top) * sy) - margin;
  const int bottom = static_cast<int>((frame.height - skipped.bottom) * sy) + margin;
  auto near = [&](const testing::RgbImage& p, const testing::RgbImage& q, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= q.width || ny >= q.height) continue;
        const std::size_t j = (static_cast<std::size_t>(ny) * q.width + nx) * 3;
        if (std::abs(p.rgb[i] - q.rgb[j]) <= 24 && std::abs(p.rgb[i + 1] - q.rgb[j + 1]) <= 24 &&
            std::abs(p.rgb[i + 2] - q.rgb[j + 2]) <= 24) {
          return true;
        }
      }
    }
    return false;
  };
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (x >= left && x <= right && y >= top && y <= bottom) continue;
      if (!near(a, b, x, y) || !near(b, a, x, y)) ++count;
    }
  }
  return count;
}

// Each word pdftotext reads on page `page` with its box (points, to the
// hundredth), in reading order.
std::vector<std::string> placed_words(const fs::path& pdf, int page) {
  const std::string command =
      fmt::format("pdftotext -q -bbox -f {0} -l {0} '{1}' - 2>/dev/null", page + 1, pdf.string());
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    ::pclose(pipe);
  }
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char word[512] = {};
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &x0,
                    &y0, &x1, &y1, word) == 5) {
      words.push_back(fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f}", word, x0, y0, x1, y1));
    }
  }
  return words;
}

struct CoveredWord {
  const char* fixture;
  int page;
  const char* word;
  int occurrence;
};

class CoverOverOneWord : public ::testing::TestWithParam<CoveredWord> {};

TEST_P(CoverOverOneWord, TakesOutThatWordAndLeavesTheRestAsItWas) {
  const CoveredWord& c = GetParam();
  const fs::path source = testing::fixture_pdf(c.fixture);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, c.page, c.word, c.occurrence);
  ASSERT_LT(word.left, word.right);
  // The cover reaches a little past the word, as a hand-drawn one does.
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  EditPlan plan;
  plan.pages = {{1, static_cast<std::uint32_t>(c.page), 0}};
  plan.markups = {Markup{MarkupKind::Cover,
                         0,
                         rect.left / frame.width,
                         rect.bottom / frame.height,
                         rect.width() / frame.width,
                         rect.height() / frame.height,
                         {255, 255, 255},
                         1.0f}};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  std::map<std::string, int> expected = page_words(source, c.page);
  ASSERT_GT(expected[c.word], 0) << c.word;
  if (--expected[c.word] == 0) expected.erase(c.word);
  EXPECT_EQ(page_words(out, 0), expected);
  // Every other word where it was.
  std::vector<std::string> placed = placed_words(source, c.page);
  const auto gone = std::find_if(placed.begin(), placed.end(), [&](const std::string& w) {
    return w.starts_with(std::string(c.word) + " ");
  });
  ASSERT_NE(gone, placed.end());
  placed.erase(gone);
  std::vector<std::string> after = placed_words(out, 0);
  std::sort(placed.begin(), placed.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, placed);

  for (const bool poppler : {false, true}) {
    SCOPED_TRACE(poppler ? "poppler" : "engine");
    const auto before = poppler ? testing::render_with_poppler(source, c.page, 100)
                                : testing::render_with_engine(source, c.page, 100);
    const auto rendered =
        poppler ? testing::render_with_poppler(out, 0, 100) : testing::render_with_engine(out, 0, 100);
    ASSERT_TRUE(before && rendered);
    // A renderer draws a glyph from the bitmap it made at its first use on
    // the page, so a glyph whose first use went with the cover may be
    // drawn a sub-pixel off elsewhere: a few dozen pixels of a million.
    EXPECT_LE(differing_outside(*before, *rendered, frame, rect, 2), 40);
  }
}

INSTANTIATE_TEST_SUITE_P(RealPages, CoverOverOneWord,
                         ::testing::Values(CoveredWord{"gnuplot-page41.pdf", 0, "from", 0},
                                           CoveredWord{"pdflatex-two-columns.pdf", 0, "mollis.", 0},
                                           CoveredWord{"matplotlib-type3.pdf", 0, "northern", 0},
                                           CoveredWord{"libreoffice-form.pdf", 0, "Name", 0}));

// A cover beside a highlight, an ink line and a callout on a page whose text
// is in a Type3 font (which the engine cannot write again) saves in one
// plan, and the cover still takes out only its word.
TEST(CoverBesideMarks, SavesInOnePlanOnAType3Page) {
  const fs::path source = testing::fixture_pdf("matplotlib-type3.pdf");
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, 0, "northern", 0);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {Markup{MarkupKind::Cover,
                         0,
                         rect.left / frame.width,
                         rect.bottom / frame.height,
                         rect.width() / frame.width,
                         rect.height() / frame.height,
                         {255, 255, 255},
                         1.0f}};
  plan.annotations = {Annotation{.kind = AnnotationKind::Highlight,
                                 .page = 0,
                                 .x = 0.1f,
                                 .y = 0.1f,
                                 .width = 0.3f,
                                 .height = 0.05f,
                                 .color = {255, 230, 0},
                                 .opacity = 0.5f}};
  plan.inks = {Ink{.page = 0, .strokes = {{{0.2f, 0.3f}, {0.5f, 0.4f}, {0.7f, 0.3f}}}, .color = {200, 0, 0}}};
  plan.callouts = {Callout{.page = 0,
                           .x = 0.6f,
                           .y = 0.5f,
                           .width = 0.3f,
                           .height = 0.1f,
                           .tip = PlanPoint{0.5f, 0.2f},
                           .color = {0, 0, 200},
                           .contents = "see here"}};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  std::map<std::string, int> expected = page_words(source, 0);
  expected.erase("northern");
  std::map<std::string, int> words = page_words(out, 0);
  for (const auto& [text, count] : expected) EXPECT_EQ(words[text], count) << text;
  EXPECT_EQ(words.count("northern"), 0u);
  int annotations = 0;
  testing::inspect_page(out, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    annotations = api.FPDFPage_GetAnnotCount(handle);
  });
  EXPECT_GE(annotations, 4);  // the highlight, the ink, the callout's box and its arrow
}

// A crop to the content after a cover measures what is left on the page:
// neither the cover's white box nor the text it took out.
TEST(CoverThenCrop, ByContentPassesOverTheCoverAndWhatItTook) {
  testing::TempDir dir;
  testing::write_file(dir / "in.pdf",
                      testing::make_pdf({testing::TestPage{
                          .content = "BT /F1 14 Tf 72 700 Td (Kept words) Tj ET BT /F1 14 Tf 72 300 Td "
                                     "(Taken words) Tj ET"}}));
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {Markup{
      MarkupKind::Cover, 0, 60.0f / 612, 280.0f / 792, 200.0f / 612, 40.0f / 792, {255, 255, 255}, 1.0f}};
  plan.crop = Crop{.by_content = true, .from = 0, .to = 0};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  testing::inspect_page(out, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    float l = 0, b = 0, r = 0, t = 0;
    ASSERT_TRUE(api.FPDFPage_GetCropBox(handle, &l, &b, &r, &t));
    EXPECT_GT(b, 690) << "the crop reaches down to the cover";
    EXPECT_LT(t, 720);
  });
  EXPECT_EQ(testing::text_with_poppler(out).find("Taken"), std::string::npos);
}

}  // namespace
}  // namespace tavorin::pdf
