// New text boxes and pictures on pages the engine cannot write again (Type3
// text, inline pictures, the gnuplot manual's pages of both), with and
// without an edit of an old object pending, moved and deleted afterwards:
// the saved file is sound, shows the new text, keeps the object numbering
// the page had, and differs from the original only where objects were put,
// moved or taken away.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "compose/save_plan.h"
#include "files/whole_file.h"
#include "live_edits/live_edit.h"
#include "live_edits/place_image.h"
#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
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
constexpr int kShade = 48;
constexpr const char* kNewText = "Zephyrquill";

// A 16 × 8 picture, a red half beside a half-transparent blue one.
ImageInput two_colour_picture() {
  ImageInput image{16, 8, {}};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const bool red = x < image.width / 2;
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(red ? 220 : 20), 30,
                                           static_cast<std::uint8_t>(red ? 30 : 200),
                                           static_cast<std::uint8_t>(red ? 255 : 128)});
    }
  }
  return image;
}

std::vector<PageObjectInfo> records_of(OwnedDocument& document, std::uint32_t page) {
  auto infos = list_page_objects(document, page, DescriptionDetail::Full);
  EXPECT_TRUE(infos.has_value());
  return infos ? *infos : std::vector<PageObjectInfo>{};
}

// The first text of the page lying on it and a few points wide.
std::optional<std::uint32_t> first_text(const std::vector<PageObjectInfo>& records, float page_height) {
  for (const PageObjectInfo& record : records) {
    if (record.kind == PageObjectKind::Text && record.width > 4 && record.height > 2 && record.y > 0 &&
        record.y + record.height < page_height) {
      return record.index;
    }
  }
  return std::nullopt;
}

struct Page {
  const char* file;
  std::uint32_t index;
  // Pixels poppler draws otherwise wherever the page's content is written
  // again, even unchanged (three of matplotlib's rotated axis label).
  int unsteady = 0;
};

constexpr Page kPages[] = {
    {"matplotlib-type3.pdf", 0, 8},       {"matplotlib-type3-picture.pdf", 0},
    {"ghostscript-inline-image.pdf", 0},  {"gs-inline-image.pdf", 0},
    {"gnuplot-manual-edit-pages.pdf", 0}, {"gnuplot-manual-edit-pages.pdf", 1},
};

// What a case does to the page: the objects the page deletes at saving, by index.
struct Steps {
  std::uint32_t page;
  std::uint32_t old_text;  // an old object to edit or delete
  const TextFont& font;
};
using Scenario =
    std::function<std::expected<std::vector<std::uint32_t>, CoreError>(OwnedDocument&, const Steps&)>;

std::expected<std::uint32_t, CoreError> new_text(OwnedDocument& document, const Steps& at) {
  return add_text(document, at.page, kNewText, at.font, 14, 40, 40, {10, 90, 10});
}

std::expected<std::uint32_t, CoreError> new_picture(OwnedDocument& document, const Steps& at) {
  return add_image_to_page(document, at.page, two_colour_picture(), 150, 30, 48, 24);
}

TEST(NewObjects, GoIntoThePagesOwnContent) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  struct Case {
    const char* name;
    Scenario steps;
    bool text_kept = true;  // whether the new text is in the saved file
  };
  const auto done = [](auto result) -> std::expected<void, CoreError> {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  const std::vector<Case> cases = {
      {"a text box and a picture",
       [&](OwnedDocument& d, const Steps& at) -> std::expected<std::vector<std::uint32_t>, CoreError> {
         if (auto r = done(new_text(d, at)); !r) return std::unexpected(r.error());
         if (auto r = done(new_picture(d, at)); !r) return std::unexpected(r.error());
         return std::vector<std::uint32_t>{};
       }},
      {"both beside a pending move",
       [&](OwnedDocument& d, const Steps& at) -> std::expected<std::vector<std::uint32_t>, CoreError> {
         if (auto r = edit_page_object(d, at.page, at.old_text, MoveOp{12, -10}); !r)
           return std::unexpected(r.error());
         if (auto r = done(new_text(d, at)); !r) return std::unexpected(r.error());
         if (auto r = done(new_picture(d, at)); !r) return std::unexpected(r.error());
         return std::vector<std::uint32_t>{};
       }},
      {"the new box moved and recoloured, then an old text moved",
       [&](OwnedDocument& d, const Steps& at) -> std::expected<std::vector<std::uint32_t>, CoreError> {
         auto box = new_text(d, at);
         if (!box) return std::unexpected(box.error());
         if (auto r = edit_page_object(d, at.page, *box, MoveOp{30, 25}); !r)
           return std::unexpected(r.error());
         if (auto r = edit_page_object(d, at.page, *box, SetFillOp{{200, 30, 30}, 255}); !r)
           return std::unexpected(r.error());
         if (auto r = edit_page_object(d, at.page, at.old_text, MoveOp{-8, 6}); !r)
           return std::unexpected(r.error());
         return std::vector<std::uint32_t>{};
       }},
      {"the new box deleted, an old text deleted, the picture kept",
       [&](OwnedDocument& d, const Steps& at) -> std::expected<std::vector<std::uint32_t>, CoreError> {
         auto box = new_text(d, at);
         if (!box) return std::unexpected(box.error());
         if (auto r = done(new_picture(d, at)); !r) return std::unexpected(r.error());
         if (auto r = edit_page_object(d, at.page, *box, SetHiddenOp{true}); !r)
           return std::unexpected(r.error());
         if (auto r = edit_page_object(d, at.page, at.old_text, SetHiddenOp{true}); !r)
           return std::unexpected(r.error());
         return std::vector<std::uint32_t>{*box, at.old_text};
       },
       false},
  };
  testing::TempDir dir;
  for (const Page& source : kPages) {
    SCOPED_TRACE(fmt::format("{} page {}", source.file, source.index + 1));
    const fs::path original_file = testing::fixture_pdf(source.file);
    const auto original = testing::render_with_poppler(original_file, static_cast<int>(source.index), kDpi);
    ASSERT_TRUE(original.has_value());
    const float page_height = static_cast<float>(original->height);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto document = testing::open_fixture(source.file);
      ASSERT_TRUE(document);
      const std::vector<PageObjectInfo> before = records_of(*document, source.index);
      const auto old_text = first_text(before, page_height);
      ASSERT_TRUE(old_text);
      auto deleted = c.steps(*document, Steps{source.index, *old_text, font});
      ASSERT_TRUE(deleted.has_value()) << deleted.error().display();

      // The page's objects keep their numbers; new ones come after them.
      const std::vector<PageObjectInfo> after = records_of(*document, source.index);
      ASSERT_GE(after.size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].kind, before[i].kind) << i;

      std::vector<testing::PixelBox> changed = {testing::pixels_of(before[*old_text], page_height)};
      for (const PageObjectInfo& record : after) {
        if (record.y < page_height && (record.index == *old_text || record.index >= before.size()))
          changed.push_back(testing::pixels_of(record, page_height));
      }

      EditPlan plan;
      plan.pages.push_back({1, source.index, 0});
      for (const std::uint32_t gone : *deleted) plan.objects.push_back({0, gone, DeleteOp{}});
      const fs::path saved = dir / "saved.pdf";
      auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string());
      ASSERT_TRUE(written.has_value()) << written.error().display();
      EXPECT_EQ(testing::qpdf_problems(saved), "");
      EXPECT_EQ(testing::text_with_poppler(saved).find(kNewText) != std::string::npos, c.text_kept);

      const auto shown = testing::render_with_poppler(saved, 0, kDpi);
      ASSERT_TRUE(shown.has_value());
      const auto [inside, outside] = testing::differing_pixels(*original, *shown, changed, kShade);
      EXPECT_GT(inside, 10);
      EXPECT_LE(outside, source.unsteady);

      // Read again, the page has its old objects first (a deleted text may
      // leave an empty one moving the pen), the kept new ones last.
      auto bytes = read_regular_file(saved);
      ASSERT_TRUE(bytes);
      auto reopened = testing::open_built_pdf(std::string(bytes->begin(), bytes->end()));
      ASSERT_TRUE(reopened);
      const std::vector<PageObjectInfo> read = records_of(*reopened, 0);
      std::vector<PageObjectKind> added, last;
      for (std::size_t i = before.size(); i < after.size(); ++i) {
        if (std::find(deleted->begin(), deleted->end(), i) == deleted->end()) added.push_back(after[i].kind);
      }
      ASSERT_GE(read.size(), added.size());
      for (std::size_t i = read.size() - added.size(); i < read.size(); ++i) last.push_back(read[i].kind);
      EXPECT_EQ(last, added);
      EXPECT_GE(read.size(), after.size() - deleted->size());
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
