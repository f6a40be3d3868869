// A cover over a word that a form XObject draws (a header every page
// shares, a form inside the footer's form, the header drawn again scaled)
// takes out that word on the covered page alone: pdftotext of that page
// lacks exactly the covered word, the page drawn outside the cover is the
// page as it was, and every other page, which draws the same form, keeps
// its text and its look.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "objects/redaction_check.h"
#include "testing/cover_checks.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_pages.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::differing_outside;
using testing::page_words;
using testing::word_box;

constexpr const char* kSharedForms = "pdflatex-shared-forms.pdf";
constexpr int kPages = 3;

struct FormWord {
  const char* what;
  int page;
  const char* word;
  int occurrence;
};

class CoverOverFormText : public ::testing::TestWithParam<FormWord> {};

TEST_P(CoverOverFormText, TakesOutTheWordOnThatPageOnly) {
  const FormWord& c = GetParam();
  const fs::path source = testing::fixture_pdf(kSharedForms);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, c.page, c.word, c.occurrence);
  ASSERT_LT(word.left, word.right);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  EditPlan plan = testing::whole_document_plan(kPages);
  plan.markups = {testing::white_cover(rect, frame, static_cast<std::uint64_t>(c.page))};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE(page);
    std::map<std::string, int> expected = page_words(source, page);
    if (page == c.page) {
      ASSERT_GT(expected[c.word], 0) << c.word;
      if (--expected[c.word] == 0) expected.erase(c.word);
    }
    EXPECT_EQ(page_words(out, page), expected);
    for (const bool poppler : {false, true}) {
      SCOPED_TRACE(poppler ? "poppler" : "engine");
      const auto before = poppler ? testing::render_with_poppler(source, page, 100)
                                  : testing::render_with_engine(source, page, 100);
      const auto after = poppler ? testing::render_with_poppler(out, page, 100)
                                 : testing::render_with_engine(out, page, 100);
      ASSERT_TRUE(before && after);
      const PdfRect skipped = page == c.page ? rect : PdfRect{-10, -10, -10, -10};
      // The engine draws a glyph from the bitmap it made at its first use on
      // the page, so a letter whose first use went with the cover may be
      // drawn a sub-pixel off elsewhere on the line (a hundred pixels of
      // text drawn half as large again); poppler draws each one anew.
      const int allowed = page == c.page && !poppler ? 100 : 0;
      EXPECT_LE(differing_outside(*before, *after, frame, skipped, 2), allowed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SharedForms, CoverOverFormText,
                         ::testing::Values(FormWord{"the header every page shares", 0, "bravo", 0},
                                           FormWord{"a form inside the footer's form", 1, "kilo", 0},
                                           FormWord{"the header drawn again, scaled", 1, "bravo", 1},
                                           FormWord{"the header, beside the scaled one", 1, "bravo", 0}),
                         [](const auto& param) { return std::to_string(param.index); });

// A form with a /Matrix of its own: its text is found where the engine
// draws it, and the copy is drawn where the original was.
TEST(CoverOverFormText, FollowsTheFormsOwnMatrix) {
  testing::TempDir dir;
  const std::string form = testing::make_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [2 0 0 2 0 0] "
      "/Resources << /Font << /F1 3 0 R >> >>",
      "BT /F1 10 Tf 5 20 Td (Secret) Tj ET BT /F1 10 Tf 5 60 Td (Kept) Tj ET 0 0 1 rg 150 5 10 10 re f\n");
  testing::write_file(
      dir / "in.pdf",
      testing::make_pdf({testing::TestPage{.content = "q 1 0 0 1 100 300 cm /Fm0 Do Q\n",
                                           .resources = fmt::format("/XObject << /Fm0 {} 0 R >>",
                                                                    testing::extra_object_id(1, 0))}},
                        {form}));
  // "Secret" lies at about (110..180, 340..360) on the page, "Kept" at 420.
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover({100, 330, 250, 370}, {612, 792}, 0)};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(dir / "in.pdf", plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");
  const std::string text = testing::text_with_poppler(out);
  EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
  EXPECT_NE(text.find("Kept"), std::string::npos) << text;
  const auto before = testing::render_with_poppler(dir / "in.pdf", 0, 72);
  const auto after = testing::render_with_poppler(out, 0, 72);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(differing_outside(*before, *after, {612, 792}, {100, 330, 250, 370}, 2), 0);
}

// The check before saving no longer warns of text in a form under a cover:
// the save takes it out.
TEST(CoverOverFormText, IsNotWarnedOfBeforeSaving) {
  const fs::path source = testing::fixture_pdf(kSharedForms);
  auto document = testing::open_fixture(kSharedForms);
  ASSERT_TRUE(document);
  for (const char* text : {"bravo", "kilo"}) {
    const auto [word, frame] = word_box(source, 0, text, 0);
    const DisplayedArea area{(word.left - 1) / frame.width, (word.bottom - 1) / frame.height,
                             (word.width() + 2) / frame.width, (word.height() + 2) / frame.height};
    auto blocked = redaction_blocked(*document, 0, area);
    ASSERT_TRUE(blocked) << blocked.error().display();
    EXPECT_FALSE(*blocked) << text;
  }
}

}  // namespace
}  // namespace tavorin::pdf
