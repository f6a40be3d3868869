// Live edits on pages the engine cannot write again (Type3 text with ink,
// inline pictures, a manual's pages of both): each edit saves, and the saved
// page differs from the original only where the edited objects were and are.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "compose/save_plan.h"
#include "files/whole_file.h"
#include "live_edits/live_edit.h"
#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
#include "objects/object_errors.h"
#include "platform/platform_values.h"
#include "testing/edited_pixels.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/plan_saving.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 72;
// A shade apart is no change: the engine and poppler measure some glyphs a
// few hundredths of a point apart from the font's widths.
constexpr int kShade = 48;

std::vector<PageObjectInfo> records_of(OwnedDocument& document, std::uint32_t page) {
  auto infos = list_page_objects(document, page, DescriptionDetail::Full);
  EXPECT_TRUE(infos.has_value());
  return infos ? *infos : std::vector<PageObjectInfo>{};
}

// The first object of `kind` lying on the page and at least a few points
// wide (a word, a curve, a picture), or nothing; with `one_word`, a text
// without white space.
std::optional<std::uint32_t> first_of(const std::vector<PageObjectInfo>& records, PageObjectKind kind,
                                      float page_height, bool one_word = false) {
  for (const PageObjectInfo& record : records) {
    if (one_word && (!record.text || record.text->empty() ||
                     std::ranges::any_of(*record.text, [](char c) { return std::isspace(c) != 0; }))) {
      continue;
    }
    // A path painted in something other than the paper's white.
    const auto shows = [](const std::optional<ObjectPaint>& paint) {
      return paint && !(paint->red == 255 && paint->green == 255 && paint->blue == 255);
    };
    if (kind == PageObjectKind::Path && !shows(record.fill) && !shows(record.stroke)) continue;
    if (record.kind == kind && record.width > 4 && record.height > 2 && record.y > 0 &&
        record.y + record.height < page_height) {
      return record.index;
    }
  }
  return std::nullopt;
}

// An edit as the page makes it, answering the objects it leaves hidden
// (which the page deletes at saving).
using Edit = std::function<std::expected<std::vector<std::uint32_t>, CoreError>(OwnedDocument&, std::uint32_t,
                                                                                std::uint32_t)>;

Edit live(LiveOp op) {
  return [op](OwnedDocument& document, std::uint32_t page,
              std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
    if (auto done = edit_page_object(document, page, object, op); !done) return std::unexpected(done.error());
    if (std::holds_alternative<SetHiddenOp>(op)) return std::vector<std::uint32_t>{object};
    return std::vector<std::uint32_t>{};
  };
}

// A text change the object's font can show: its own text twice (a subset
// font, Type3 ones above all, holds only the letters the page uses).
Edit doubled_text() {
  return [](OwnedDocument& document, std::uint32_t page,
            std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
    auto info = describe_object_at(document, page, object);
    if (!info) return std::unexpected(info.error());
    const std::string text = *info ? (*info)->text.value_or("") : "";
    if (auto done = edit_page_object(document, page, object, SetTextOp{text + text}); !done)
      return std::unexpected(done.error());
    return std::vector<std::uint32_t>{};
  };
}

// Both paints of a path changed, as the inspector does one after the other
// (translucent ones through a graphics state of the page's resources).
Edit repainted(std::uint8_t alpha = 255) {
  return [alpha](OwnedDocument& document, std::uint32_t page,
                 std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
    if (auto done = edit_page_object(document, page, object, SetFillOp{{220, 20, 20}, alpha}); !done)
      return std::unexpected(done.error());
    if (auto done = edit_page_object(document, page, object, SetStrokeOp{{20, 160, 20}, alpha, 2}); !done)
      return std::unexpected(done.error());
    return std::vector<std::uint32_t>{};
  };
}

// A font change: the text set anew in another font, then the old line
// hidden and the new one shown.
Edit retype(const TextFont& font) {
  return [font](OwnedDocument& document, std::uint32_t page,
                std::uint32_t object) -> std::expected<std::vector<std::uint32_t>, CoreError> {
    auto created = retype_text(document, page, object, "Retyped", font);
    if (!created) return std::unexpected(created.error());
    if (auto hidden = edit_page_object(document, page, object, SetHiddenOp{true}); !hidden)
      return std::unexpected(hidden.error());
    if (auto shown = edit_page_object(document, page, *created, SetHiddenOp{false}); !shown)
      return std::unexpected(shown.error());
    return std::vector<std::uint32_t>{object};
  };
}

struct Page {
  const char* file;
  std::uint32_t index;
  // Whether the engine can encode new letters in the page's first text's
  // font: it cannot in matplotlib's Type3 fonts, and refuses the change.
  bool encodes_text = true;
  // Whether the font of the page's first text writes a space: TeX's fonts
  // do not, and a change of a line of several words is refused.
  bool word_gaps = true;
};

// Pages that hold what the engine's content writer leaves out: Type3 text
// with ink beside a picture (matplotlib), an inline picture (Ghostscript),
// pages of the gnuplot manual with both kinds of it, and a page as web pages
// and online word processors print it (colour emoji as Type3 pictures).
constexpr Page kPages[] = {
    {"matplotlib-type3-picture.pdf", 0, false},
    {"chromium-emoji-notes.pdf", 0},
    {"gs-inline-image.pdf", 0},
    {"gnuplot-manual-edit-pages.pdf", 0, true, false},
    {"gnuplot-manual-edit-pages.pdf", 1, true, false},
};

TEST(ContentEdits, EachEditSavesAndChangesOnlyItsPlace) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  struct Case {
    const char* name;
    PageObjectKind kind;
    Edit edit;
    bool one_word = false;
  };
  const std::vector<Case> cases = {
      {"move the text", PageObjectKind::Text, live(MoveOp{25, -18})},
      {"change the text", PageObjectKind::Text, doubled_text()},
      {"change a word", PageObjectKind::Text, doubled_text(), true},
      {"change the font", PageObjectKind::Text, retype(font)},
      {"colour the text", PageObjectKind::Text, live(SetFillOp{{220, 20, 20}, 255})},
      {"colour the text translucent", PageObjectKind::Text, live(SetFillOp{{20, 20, 220}, 96})},
      {"hide the text", PageObjectKind::Text, live(SetHiddenOp{true})},
      {"move a path", PageObjectKind::Path, live(MoveOp{-12, 9})},
      {"colour a path", PageObjectKind::Path, repainted()},
      {"colour a path translucent", PageObjectKind::Path, repainted(128)},
      {"resize the picture", PageObjectKind::Image, live(ResizeOp{40, 30})},
      {"hide the picture", PageObjectKind::Image, live(SetHiddenOp{true})},
  };
  testing::TempDir dir;
  for (const Page& source : kPages) {
    SCOPED_TRACE(fmt::format("{} page {}", source.file, source.index + 1));
    const fs::path original_file = testing::fixture_pdf(source.file);
    const auto original = testing::render_with_poppler(original_file, static_cast<int>(source.index), kDpi);
    const auto original_engine =
        testing::render_with_engine(original_file, static_cast<int>(source.index), kDpi);
    ASSERT_TRUE(original.has_value() && original_engine.has_value());
    const float page_height = static_cast<float>(original->height);
    int tried = 0;
    for (const Case& edit : cases) {
      SCOPED_TRACE(edit.name);
      auto document = testing::open_fixture(source.file);
      ASSERT_TRUE(document);
      const std::vector<PageObjectInfo> before = records_of(*document, source.index);
      const auto object = first_of(before, edit.kind, page_height, edit.one_word);
      if (!object) continue;
      const bool text_change = std::string_view(edit.name) == "change the text" || edit.one_word;
      if (text_change && (!source.encodes_text || (!source.word_gaps && !edit.one_word))) {
        const auto refused = edit.edit(*document, source.index, *object);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message(),
                  source.encodes_text ? no_word_gap_error().message() : unencodable_text_error().message());
        EXPECT_EQ(records_of(*document, source.index).at(*object).text, before[*object].text);
        continue;
      }
      ++tried;
      auto hidden = edit.edit(*document, source.index, *object);
      EXPECT_TRUE(hidden.has_value()) << hidden.error().display();
      if (!hidden) continue;

      // Where the edit drew: the object's place before and after, a new object's place.
      const std::vector<PageObjectInfo> after = records_of(*document, source.index);
      std::vector<testing::PixelBox> edited = {testing::pixels_of(before[*object], page_height)};
      for (const PageObjectInfo& record : after) {
        const bool shown_here = record.y < page_height;
        const bool changed = record.index == *object || record.index >= before.size();
        if (changed && shown_here) edited.push_back(testing::pixels_of(record, page_height));
      }
      // A text that continues the edited one's line starts where the font's
      // widths put it; the engine, measuring some glyphs a few hundredths of
      // a point apart, may draw it a pixel aside.
      for (const PageObjectInfo& record : before) {
        if (record.index <= *object || record.kind == PageObjectKind::Path) continue;
        if (record.kind == PageObjectKind::Text && std::abs(record.y - before[*object].y) < 2)
          edited.push_back(testing::pixels_of(record, page_height));
        break;
      }

      EditPlan plan;
      plan.pages.push_back({1, source.index, 0});
      for (const std::uint32_t gone : *hidden) plan.objects.push_back({0, gone, DeleteOp{}});
      const fs::path saved = dir / "saved.pdf";
      ASSERT_TRUE(save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string()).has_value());
      EXPECT_EQ(testing::qpdf_problems(saved), "");
      for (const bool by_engine : {false, true}) {
        SCOPED_TRACE(by_engine ? "drawn by the engine" : "drawn by poppler");
        const auto shown = by_engine ? testing::render_with_engine(saved, 0, kDpi)
                                     : testing::render_with_poppler(saved, 0, kDpi);
        ASSERT_TRUE(shown.has_value());
        const testing::PixelDifference difference =
            testing::differing_pixels(by_engine ? *original_engine : *original, *shown, edited, kShade);
        EXPECT_GT(difference.inside, 10);
        EXPECT_EQ(difference.outside, 0);
      }
    }
    EXPECT_GE(tried, 5);
  }
}

}  // namespace
}  // namespace tavorin::pdf
