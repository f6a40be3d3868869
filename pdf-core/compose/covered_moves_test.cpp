// A plan that moves an object of a page and covers a word of the same page
// writes both into the page's own content, also where the page's text is
// in a Type3 font (which the engine cannot write again): the saved page
// lacks exactly the covered word, shows the moved words moved, and differs
// from the original nowhere else. Likewise a deletion beside a cover, also
// on a page of inline pictures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "testing/cover_checks.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;
using testing::page_words;
using testing::placed_words;
using testing::word_box;

struct CoverAndMove {
  const char* fixture;
  const char* covered;
  const char* moved;  // a word of the text object moved
};

// The index of the text object of page 0 of `pdf` that holds the middle of `box`.
std::optional<std::uint32_t> text_object_at(const fs::path& pdf, const PdfRect& box) {
  std::optional<std::uint32_t> found;
  const float x = (box.left + box.right) / 2, y = (box.bottom + box.top) / 2;
  testing::inspect_page(pdf, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    const int count = api.FPDFPage_CountObjects(page);
    for (int i = 0; i < count && !found; ++i) {
      FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
      if (api.FPDFPageObj_GetType(object) != engine_const::kPageObjText) continue;
      float l = 0, b = 0, r = 0, t = 0;
      if (api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t) && l <= x && x <= r && b <= y && y <= t) {
        found = static_cast<std::uint32_t>(i);
      }
    }
  });
  return found;
}

// `image` with the page rectangles `rects` (points, y up) grown by `margin`
// pixels painted white.
testing::RgbImage with_white(testing::RgbImage image, const testing::PageFrame& frame,
                             const std::vector<PdfRect>& rects, int margin) {
  const double sx = image.width / frame.width, sy = image.height / frame.height;
  for (const PdfRect& rect : rects) {
    const int left = std::max(0, static_cast<int>(rect.left * sx) - margin);
    const int right = std::min(image.width - 1, static_cast<int>(rect.right * sx) + margin);
    const int top = std::max(0, static_cast<int>((frame.height - rect.top) * sy) - margin);
    const int bottom =
        std::min(image.height - 1, static_cast<int>((frame.height - rect.bottom) * sy) + margin);
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
        image.rgb[i] = image.rgb[i + 1] = image.rgb[i + 2] = 255;
      }
    }
  }
  return image;
}

class CoverBesideAMove : public ::testing::TestWithParam<CoverAndMove> {};

TEST_P(CoverBesideAMove, WritesBothIntoThePagesOwnContent) {
  const CoverAndMove& c = GetParam();
  const fs::path source = testing::fixture_pdf(c.fixture);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, 0, c.covered, 0);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  const auto moved_word = word_box(source, 0, c.moved, 0).first;
  const std::optional<std::uint32_t> moved = text_object_at(source, moved_word);
  ASSERT_TRUE(moved) << c.moved;
  PdfRect before_move{};
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(*moved));
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(object, &before_move.left, &before_move.bottom, &before_move.right,
                                          &before_move.top));
  });
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(rect, frame, 0)};
  constexpr float kDown = 20;
  plan.objects = {{0, *moved, MoveOp{0, -kDown}}};
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  std::map<std::string, int> expected = page_words(source, 0);
  ASSERT_GT(expected[c.covered], 0);
  if (--expected[c.covered] == 0) expected.erase(c.covered);
  EXPECT_EQ(page_words(out, 0), expected);

  // The moved object's words are read 20 points lower (pdftotext measures
  // from the top); every other word where it was.
  auto shifted = [&](const std::string& placed) {
    std::istringstream in(placed);
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    in >> text >> x0 >> y0 >> x1 >> y1;
    const double middle_y = frame.height - (y0 + y1) / 2;
    if ((x0 + x1) / 2 < before_move.left || (x0 + x1) / 2 > before_move.right ||
        middle_y < before_move.bottom || middle_y > before_move.top) {
      return placed;
    }
    return fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f}", text, x0, y0 + kDown, x1, y1 + kDown);
  };
  std::vector<std::string> placed;
  bool moved_seen = false;
  for (const std::string& w : placed_words(source, 0)) {
    if (w.starts_with(std::string(c.covered) + " ")) continue;
    placed.push_back(shifted(w));
    moved_seen = moved_seen || (placed.back() != w && w.starts_with(std::string(c.moved) + " "));
  }
  EXPECT_TRUE(moved_seen);
  std::vector<std::string> after = placed_words(out, 0);
  std::sort(placed.begin(), placed.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, placed);

  // Drawn by poppler, the page differs only under the cover and where the
  // moved object was and is.
  PdfRect after_move = before_move;
  after_move.bottom -= kDown;
  after_move.top -= kDown;
  const std::vector<PdfRect> changed{rect, before_move, after_move};
  const auto original = testing::render_with_poppler(source, 0, 100);
  const auto rendered = testing::render_with_poppler(out, 0, 100);
  ASSERT_TRUE(original && rendered);
  const PdfRect nothing{-10, -10, -9, -9};
  EXPECT_LE(testing::differing_outside(with_white(*original, frame, changed, 2),
                                       with_white(*rendered, frame, changed, 2), frame, nothing, 0),
            40);
  // And the move shows: the old place is not as it was.
  EXPECT_GT(
      testing::differing_outside(with_white(*original, frame, {rect, after_move}, 2),
                                 with_white(*rendered, frame, {rect, after_move}, 2), frame, nothing, 0),
      20);
}

INSTANTIATE_TEST_SUITE_P(Type3Pages, CoverBesideAMove,
                         ::testing::Values(CoverAndMove{"matplotlib-type3.pdf", "northern", "measured"},
                                           CoverAndMove{"matplotlib-type3-picture.pdf", "wave", "sin"}));

}  // namespace
}  // namespace tavorin::pdf

namespace tavorin::pdf {
namespace {

struct CoverAndDeletion {
  const char* fixture;
  const char* covered;
  const char* deleted;  // a word of the text object deleted
  // The covers blank the covered word's whole text object: its glyphs
  // cannot be followed on that page (Ghostscript's lines share one text).
  bool blanks_whole = false;
};

class CoverBesideADeletion : public ::testing::TestWithParam<CoverAndDeletion> {};

// Whether the middle of the word `placed` ("text x0 y0 x1 y1", y down) lies in `box` (y up).
bool word_within(const std::string& placed, const PdfRect& box, double page_height) {
  std::istringstream in(placed);
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  in >> text >> x0 >> y0 >> x1 >> y1;
  const double x = (x0 + x1) / 2, y = page_height - (y0 + y1) / 2;
  return box.left <= x && x <= box.right && box.bottom <= y && y <= box.top;
}

TEST_P(CoverBesideADeletion, WritesBothIntoThePagesOwnContent) {
  const CoverAndDeletion& c = GetParam();
  const fs::path source = testing::fixture_pdf(c.fixture);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, 0, c.covered, 0);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  const std::optional<std::uint32_t> deleted =
      text_object_at(source, word_box(source, 0, c.deleted, 0).first);
  ASSERT_TRUE(deleted) << c.deleted;
  PdfRect deleted_box{};
  testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(*deleted));
    ASSERT_TRUE(api.FPDFPageObj_GetBounds(object, &deleted_box.left, &deleted_box.bottom, &deleted_box.right,
                                          &deleted_box.top));
  });
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(rect, frame, 0)};
  plan.objects = {{0, *deleted, DeleteOp{}}};
  std::vector<PdfRect> gone{deleted_box};  // where no word is left
  if (c.blanks_whole) {
    const auto blanked = text_object_at(source, word);
    ASSERT_TRUE(blanked);
    testing::inspect_page(source, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
      PdfRect box{};
      ASSERT_TRUE(api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, static_cast<int>(*blanked)),
                                            &box.left, &box.bottom, &box.right, &box.top));
      gone.push_back(box);
    });
  }
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  // Every word but the covered one and those of the deleted object, where it was.
  std::vector<std::string> expected;
  bool deleted_seen = false;
  for (const std::string& w : placed_words(source, 0)) {
    if (w.starts_with(std::string(c.covered) + " ")) continue;
    if (std::any_of(gone.begin(), gone.end(),
                    [&](const PdfRect& box) { return word_within(w, box, frame.height); })) {
      deleted_seen = deleted_seen || w.starts_with(std::string(c.deleted) + " ");
      continue;
    }
    expected.push_back(w);
  }
  EXPECT_TRUE(deleted_seen);
  std::vector<std::string> after = placed_words(out, 0);
  std::sort(expected.begin(), expected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);

  // Drawn by poppler, the page differs only under the cover and where the deleted object was.
  std::vector<PdfRect> changed = gone;
  changed.push_back(rect);
  const auto original = testing::render_with_poppler(source, 0, 100);
  const auto rendered = testing::render_with_poppler(out, 0, 100);
  ASSERT_TRUE(original && rendered);
  const PdfRect nothing{-10, -10, -9, -9};
  EXPECT_LE(testing::differing_outside(with_white(*original, frame, changed, 2),
                                       with_white(*rendered, frame, changed, 2), frame, nothing, 0),
            40);
  EXPECT_GT(testing::differing_outside(with_white(*original, frame, {rect}, 2),
                                       with_white(*rendered, frame, {rect}, 2), frame, nothing, 0),
            20);
}

INSTANTIATE_TEST_SUITE_P(PagesTheEngineCannotWrite, CoverBesideADeletion,
                         ::testing::Values(CoverAndDeletion{"matplotlib-type3.pdf", "northern", "measured"},
                                           CoverAndDeletion{"matplotlib-type3-picture.pdf", "wave", "sin"},
                                           CoverAndDeletion{"ghostscript-inline-image.pdf", "note",
                                                            "Shipments", true},
                                           CoverAndDeletion{"gnuplot-page41.pdf", "garbage", "Valid"}));

}  // namespace
}  // namespace tavorin::pdf
