// Live edits on a page as word processors export it: hundreds of text runs,
// some in glyphs without ink that the engine leaves out when it writes the
// page anew, rules and a picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "compose/save_plan.h"
#include "live_edits/live_edit.h"
#include "objects/describe_objects.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"
#include "testing/word_processor_page.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 72;

std::vector<PageObjectInfo> records_of(OwnedDocument& document) {
  auto infos = list_page_objects(document, 0, DescriptionDetail::Brief);
  EXPECT_TRUE(infos.has_value());
  return infos ? *infos : std::vector<PageObjectInfo>{};
}

bool same_place(const PageObjectInfo& a, const PageObjectInfo& b) {
  return a.index == b.index && a.kind == b.kind && a.x == b.x && a.y == b.y && a.width == b.width &&
         a.height == b.height;
}

// A rectangle in pixels of a page drawn at kDpi, rows from the top.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

PixelBox pixels_of(const PageObjectInfo& object, float page_height) {
  constexpr float kPad = 3;  // points: antialiased edges
  const float scale = kDpi / 72.0f;
  return PixelBox{static_cast<int>((object.x - kPad) * scale),
                  static_cast<int>((page_height - object.y - object.height - kPad) * scale),
                  static_cast<int>((object.x + object.width + kPad) * scale),
                  static_cast<int>((page_height - object.y + kPad) * scale)};
}

struct PictureDifference {
  int inside = 0;   // differing pixels within the edited places
  int outside = 0;  // differing pixels anywhere else
};

PictureDifference compare(const testing::RgbImage& a, const testing::RgbImage& b,
                          const std::vector<PixelBox>& edited) {
  PictureDifference difference;
  if (a.width != b.width || a.height != b.height) {
    difference.outside = -1;
    return difference;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 3;
      if (!std::equal(&a.rgb[at], &a.rgb[at + 3], &b.rgb[at])) {
        const bool in_edit =
            std::any_of(edited.begin(), edited.end(), [&](const PixelBox& box) { return box.holds(x, y); });
        ++(in_edit ? difference.inside : difference.outside);
      }
    }
  }
  return difference;
}

TEST(WordProcessorPage, EditsGoThroughKeepEveryIndexAndChangeOnlyTheirPlace) {
  const testing::WordProcessorPage page = testing::word_processor_page();
  ASSERT_EQ(page.words.size(), 55u * 19u);
  testing::TempDir dir;
  testing::write_file(dir / "original.pdf", page.pdf);
  const auto original = testing::render_with_poppler(dir / "original.pdf", 0, kDpi);
  ASSERT_TRUE(original.has_value());

  struct Case {
    const char* name;
    std::uint32_t object;
    LiveOp op;
  };
  // Words after the inkless runs, whose places in the saved page differ from the open page's.
  const std::uint32_t late_word = page.words[40 * 19 + 12];
  const std::vector<Case> cases = {
      {"move", page.words[5 * 19 + 3], MoveOp{30, -20}},
      {"retype", late_word, SetTextOp{"Changed"}},
      {"hide", late_word, SetHiddenOp{true}},
      {"move the picture", page.image, MoveOp{-200, 40}},
  };
  for (const Case& edit : cases) {
    SCOPED_TRACE(edit.name);
    auto document = testing::open_built_pdf(page.pdf);
    const std::vector<PageObjectInfo> before = records_of(*document);
    ASSERT_EQ(before.size(), page.object_count);

    auto done = edit_page_object(*document, 0, edit.object, edit.op);
    ASSERT_TRUE(done.has_value()) << done.error().display();
    const std::vector<PageObjectInfo> after = records_of(*document);
    ASSERT_EQ(after.size(), before.size());
    for (std::uint32_t i = 0; i < after.size(); ++i) {
      if (i != edit.object) {
        EXPECT_TRUE(same_place(before[i], after[i])) << "object " << i;
      }
    }

    // Saved as the page saves it: a hidden object leaves the file.
    EditPlan plan = testing::whole_document_plan(1);
    if (std::holds_alternative<SetHiddenOp>(edit.op)) plan.objects = {{0, edit.object, DeleteOp{}}};
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string()).has_value());
    EXPECT_EQ(testing::qpdf_problems(saved), "");
    const auto shown = testing::render_with_poppler(saved, 0, kDpi);
    ASSERT_TRUE(shown.has_value());
    std::vector<PixelBox> edited = {pixels_of(before[edit.object], 792)};
    if (!std::holds_alternative<SetHiddenOp>(edit.op)) edited.push_back(pixels_of(after[edit.object], 792));
    const PictureDifference difference = compare(*original, *shown, edited);
    EXPECT_GT(difference.inside, 10);
    EXPECT_EQ(difference.outside, 0);
  }
}

}  // namespace
}  // namespace tavorin::pdf
