// Live edits on a page as word processors export it: hundreds of text runs,
// some in glyphs without ink that the engine leaves out when it writes the
// page anew, rules and a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "compose/save_plan.h"
#include "files/whole_file.h"
#include "live_edits/live_edit.h"
#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
#include "platform/platform_values.h"
#include "testing/edited_pixels.h"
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

TEST(WordProcessorPage, EditsGoThroughKeepEveryIndexAndChangeOnlyTheirPlace) {
  const testing::WordProcessorPage page = testing::word_processor_page();
  ASSERT_EQ(page.words.size(), 55u * 19u);
  testing::TempDir dir;
  testing::write_file(dir / "original.pdf", page.pdf);
  const auto original = testing::render_with_poppler(dir / "original.pdf", 0, kDpi);
  ASSERT_TRUE(original.has_value());
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";

  // Each edit as the page makes it, answering the objects it hid (which the
  // page then deletes at saving).
  using Edit =
      std::function<std::expected<std::vector<std::uint32_t>, CoreError>(OwnedDocument&, std::uint32_t)>;
  auto live = [](LiveOp op) -> Edit {
    return [op](OwnedDocument& document,
                std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
      if (auto done = edit_page_object(document, 0, object, op); !done) return std::unexpected(done.error());
      if (std::holds_alternative<SetHiddenOp>(op)) return std::vector<std::uint32_t>{object};
      return std::vector<std::uint32_t>{};
    };
  };
  // Retyping in another font: a new line, then the old one hidden and the new one shown.
  const Edit retype = [&font](OwnedDocument& document,
                              std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
    auto created = retype_text(document, 0, object, "Changed", font);
    if (!created) return std::unexpected(created.error());
    if (auto hidden = edit_page_object(document, 0, object, SetHiddenOp{true}); !hidden)
      return std::unexpected(hidden.error());
    if (auto shown = edit_page_object(document, 0, *created, SetHiddenOp{false}); !shown)
      return std::unexpected(shown.error());
    return std::vector<std::uint32_t>{object};
  };
  struct Case {
    const char* name;
    std::uint32_t object;
    Edit edit;
  };
  // Words after the inkless runs, whose places in the saved page differ from the open page's.
  const std::uint32_t late_word = page.words[40 * 19 + 12];
  const std::vector<Case> cases = {
      {"move", page.words[5 * 19 + 3], live(MoveOp{30, -20})},
      {"set the text", late_word, live(SetTextOp{"Changed"})},
      {"retype", late_word, retype},
      {"hide", late_word, live(SetHiddenOp{true})},
      {"move the picture", page.image, live(MoveOp{-200, 40})},
  };
  for (const Case& edit : cases) {
    SCOPED_TRACE(edit.name);
    auto document = testing::open_built_pdf(page.pdf);
    const std::vector<PageObjectInfo> before = records_of(*document);
    ASSERT_EQ(before.size(), page.object_count);

    auto hidden = edit.edit(*document, edit.object);
    ASSERT_TRUE(hidden.has_value()) << hidden.error().display();
    // Every other object keeps its index and its place; where the edit drew
    // (the object's place before and after, a new object's place) may change.
    const std::vector<PageObjectInfo> after = records_of(*document);
    ASSERT_GE(after.size(), before.size());
    std::vector<testing::PixelBox> edited = {testing::pixels_of(before[edit.object], 792)};
    for (std::uint32_t i = 0; i < after.size(); ++i) {
      const bool shown_here = after[i].y < 792;  // not hidden above the page
      if (i == edit.object || i >= before.size()) {
        if (shown_here) edited.push_back(testing::pixels_of(after[i], 792));
      } else {
        EXPECT_TRUE(same_place(before[i], after[i])) << "object " << i;
      }
    }

    // Saved as the page saves it: a hidden object leaves the file.
    EditPlan plan = testing::whole_document_plan(1);
    for (const std::uint32_t object : *hidden) plan.objects.push_back({0, object, DeleteOp{}});
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string()).has_value());
    EXPECT_EQ(testing::qpdf_problems(saved), "");
    const auto shown = testing::render_with_poppler(saved, 0, kDpi);
    ASSERT_TRUE(shown.has_value());
    const testing::PixelDifference difference = testing::differing_pixels(*original, *shown, edited);
    EXPECT_GT(difference.inside, 10);
    EXPECT_EQ(difference.outside, 0);
  }
}

}  // namespace
}  // namespace tavorin::pdf
