// A plan that moves or deletes an object of a page and covers a word of the
// same page writes both into the page's own content, also where the page's
// text is in a Type3 font or the page holds inline pictures (which the engine
// cannot write again): the saved page lacks exactly the covered word, shows
// the moved words moved or the deleted ones gone, and differs from the
// original nowhere else.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

struct CoverBesideAnEdit {
  const char* fixture;
  const char* covered;
  const char* edited;    // a word of the text object moved or deleted
  bool deletes = false;  // the object is deleted; otherwise moved kDown points down
};

constexpr float kDown = 20;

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

// The bounds of object `index` of page 0 of `pdf`.
std::optional<PdfRect> object_bounds(const fs::path& pdf, std::uint32_t index) {
  std::optional<PdfRect> bounds;
  testing::inspect_page(pdf, 0, [&](const PdfiumApi& api, const LoadedDocument&, FPDF_PAGE page) {
    PdfRect box{};
    if (api.FPDFPageObj_GetBounds(api.FPDFPage_GetObject(page, static_cast<int>(index)), &box.left,
                                  &box.bottom, &box.right, &box.top)) {
      bounds = box;
    }
  });
  return bounds;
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

// Whether the middle of the word `placed` ("text x0 y0 x1 y1", y down) lies in `box` (y up).
bool word_within(const std::string& placed, const PdfRect& box, double page_height) {
  std::istringstream in(placed);
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  in >> text >> x0 >> y0 >> x1 >> y1;
  const double x = (x0 + x1) / 2, y = page_height - (y0 + y1) / 2;
  return box.left <= x && x <= box.right && box.bottom <= y && y <= box.top;
}

// The word `placed` kDown points lower (pdftotext measures from the top).
std::string lowered(const std::string& placed) {
  std::istringstream in(placed);
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  in >> text >> x0 >> y0 >> x1 >> y1;
  return fmt::format("{} {:.2f} {:.2f} {:.2f} {:.2f}", text, x0, y0 + kDown, x1, y1 + kDown);
}

class CoverBesideAnEditTest : public ::testing::TestWithParam<CoverBesideAnEdit> {};

TEST_P(CoverBesideAnEditTest, WritesBothIntoThePagesOwnContent) {
  const CoverBesideAnEdit& c = GetParam();
  const fs::path source = testing::fixture_pdf(c.fixture);
  testing::TempDir dir;
  const auto [word, frame] = word_box(source, 0, c.covered, 0);
  const PdfRect rect{word.left - 1, word.bottom - 1, word.right + 1, word.top + 1};
  const std::optional<std::uint32_t> edited = text_object_at(source, word_box(source, 0, c.edited, 0).first);
  ASSERT_TRUE(edited) << c.edited;
  const std::optional<PdfRect> before = object_bounds(source, *edited);
  ASSERT_TRUE(before);
  EditPlan plan = testing::whole_document_plan(1);
  plan.markups = {testing::white_cover(rect, frame, 0)};
  std::vector<PdfRect> gone;      // where no word is left
  std::vector<PdfRect> moved_to;  // where the moved object went
  if (c.deletes) {
    plan.objects = {{0, *edited, DeleteOp{}}};
    gone.push_back(*before);
  } else {
    plan.objects = {{0, *edited, MoveOp{0, -kDown}}};
    moved_to.push_back({before->left, before->bottom - kDown, before->right, before->top - kDown});
  }
  const fs::path out = dir / "out.pdf";
  auto saved = testing::save_plan_of(source, plan, out);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(testing::qpdf_problems(out), "");

  if (!c.deletes) {
    // A move loses no word but the covered one.
    std::map<std::string, int> expected = page_words(source, 0);
    ASSERT_GT(expected[c.covered], 0);
    if (--expected[c.covered] == 0) expected.erase(c.covered);
    EXPECT_EQ(page_words(out, 0), expected);
  }

  // Every word but the covered one and those gone, where it was; the moved
  // object's words kDown points lower.
  std::vector<std::string> expected;
  bool edited_seen = false;
  for (const std::string& w : placed_words(source, 0)) {
    if (w.starts_with(std::string(c.covered) + " ")) continue;
    const bool of_edited = w.starts_with(std::string(c.edited) + " ");
    if (std::any_of(gone.begin(), gone.end(),
                    [&](const PdfRect& box) { return word_within(w, box, frame.height); })) {
      edited_seen = edited_seen || of_edited;
      continue;
    }
    if (!c.deletes && word_within(w, *before, frame.height)) {
      expected.push_back(lowered(w));
      edited_seen = edited_seen || (of_edited && expected.back() != w);
      continue;
    }
    expected.push_back(w);
  }
  EXPECT_TRUE(edited_seen);
  std::vector<std::string> after = placed_words(out, 0);
  std::sort(expected.begin(), expected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);

  // Drawn by poppler, the page differs only under the cover, where the
  // object was and where it went.
  std::vector<PdfRect> changed = gone;
  changed.insert(changed.end(), {rect, *before});
  changed.insert(changed.end(), moved_to.begin(), moved_to.end());
  const auto original = testing::render_with_poppler(source, 0, 100);
  const auto rendered = testing::render_with_poppler(out, 0, 100);
  ASSERT_TRUE(original && rendered);
  const PdfRect nothing{-10, -10, -9, -9};
  EXPECT_LE(testing::differing_outside(with_white(*original, frame, changed, 2),
                                       with_white(*rendered, frame, changed, 2), frame, nothing, 0),
            40);
  // And the edit shows: the object's old place is not as it was.
  std::vector<PdfRect> kept_apart{rect};
  kept_apart.insert(kept_apart.end(), moved_to.begin(), moved_to.end());
  EXPECT_GT(testing::differing_outside(with_white(*original, frame, kept_apart, 2),
                                       with_white(*rendered, frame, kept_apart, 2), frame, nothing, 0),
            20);
}

std::string case_name(const ::testing::TestParamInfo<CoverBesideAnEdit>& info) {
  std::string name = std::string(info.param.fixture) + (info.param.deletes ? "_deletion" : "_move");
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    PagesTheEngineCannotWrite, CoverBesideAnEditTest,
    ::testing::Values(CoverBesideAnEdit{"matplotlib-type3.pdf", "northern", "measured"},
                      CoverBesideAnEdit{"matplotlib-type3-picture.pdf", "wave", "sin"},
                      CoverBesideAnEdit{"matplotlib-type3.pdf", "northern", "measured", true},
                      CoverBesideAnEdit{"matplotlib-type3-picture.pdf", "wave", "sin", true},
                      // Helvetica without /Widths, a line of it in one string.
                      CoverBesideAnEdit{"ghostscript-inline-image.pdf", "note", "Shipments", true},
                      CoverBesideAnEdit{"gnuplot-page41.pdf", "garbage", "Valid", true}),
    case_name);

}  // namespace
}  // namespace tavorin::pdf
