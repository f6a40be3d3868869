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

#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"
#include "text/utf16.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::differing_outside;
using testing::page_words;
using testing::placed_words;
using testing::word_box;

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
  plan.markups = {testing::white_cover(rect, frame, 0)};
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
                                           CoveredWord{"libreoffice-form.pdf", 0, "Name", 0},
                                           CoveredWord{"chromium-emoji-notes.pdf", 0, "corner", 0},
                                           // The standard fonts, named without a program or
                                           // /Widths: Helvetica in WinAnsiEncoding, Times in its
                                           // own encoding, Courier in MacRomanEncoding, spaced
                                           // Helvetica-Bold; Times-Italic with /Widths.
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "Fingerprint:", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "Petrov,", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "encoded", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "Roman", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "bold", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "given", 0},
                                           CoveredWord{"reportlab-standard-fonts.pdf", 0, "naïve", 0},
                                           // Beside pictures stored inline in the content, in
                                           // ASCII85 or hex digits, which stay as they were.
                                           CoveredWord{"reportlab-inline-picture.pdf", 0, "bravo", 0},
                                           CoveredWord{"reportlab-inline-picture.pdf", 0, "echo", 0},
                                           CoveredWord{"reportlab-inline-hex.pdf", 0, "golf", 0}));

// A cover beside a highlight, an ink line and a callout on a page whose text
// is in a Type3 font (which the engine cannot write again) saves in one
// plan, and the cover still takes out only its word: matplotlib's chart, and
// a printed web page whose emoji are Type3 pictures beside its text.
struct MarkedPage {
  const char* file;
  const char* covered;
  // An object moved in the same plan, off the words the test counts.
  std::uint32_t moved;
  MoveOp move;
};

class CoverBesideMarks : public ::testing::TestWithParam<MarkedPage> {};

TEST_P(CoverBesideMarks, SavesInOnePlanOnAType3Page) {
  const auto [file, covered, moved, move] = GetParam();
  const fs::path source = testing::fixture_pdf(file);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, 0, covered, 0);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(rect, frame, 0)};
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
  // And an object of the page moved, in the same plan.
  plan.objects = {{0, moved, move}};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  std::map<std::string, int> expected = page_words(source, 0);
  expected.erase(covered);
  std::map<std::string, int> words = page_words(out, 0);
  for (const auto& [text, count] : expected) EXPECT_EQ(words[text], count) << text;
  EXPECT_EQ(words.count(covered), 0u);
  int annotations = 0;
  testing::inspect_page(out, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE handle) {
    annotations = api.FPDFPage_GetAnnotCount(handle);
  });
  EXPECT_GE(annotations, 4);  // the highlight, the ink, the callout's box and its arrow
}

INSTANTIATE_TEST_SUITE_P(RealPages, CoverBesideMarks,
                         ::testing::Values(MarkedPage{"matplotlib-type3.pdf", "northern", 0, {0, -20}},
                                           // the heading's rocket, a Type3 emoji
                                           MarkedPage{"chromium-emoji-notes.pdf", "corner", 16, {20, 0}}));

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
