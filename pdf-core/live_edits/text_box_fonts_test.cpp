// Text boxes put on real pages with nothing else pending (Type3 text, inline
// pictures, the gnuplot manual's pages 1 and 41): our own writer puts them
// after the page's content, whose objects stay as they were, and the file
// holds each font they are set in once, with no font object that nothing
// reaches, both in the document's own save and in the saved plan.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <sstream>

#include "compose/save_plan.h"
#include "files/saved_pdf_objects.h"
#include "files/whole_file.h"
#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
#include "testing/document_probe.h"
#include "testing/edited_pixels.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 72;
constexpr int kShade = 48;

// Fonts and font programs of `bytes` that no reference from the trailer reaches.
std::vector<std::uint32_t> unreached_fonts(std::span<const std::uint8_t> bytes) {
  const auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  EXPECT_TRUE(file.has_value());
  if (!file) return {};
  std::set<std::uint32_t> reached;
  std::vector<const PdfValue*> values{&file->trailer()};
  std::deque<PdfObject> held;  // keeps the values pointed at in place
  while (!values.empty()) {
    const PdfValue* value = values.back();
    values.pop_back();
    if (value->kind == PdfValue::Kind::Reference) {
      if (!reached.insert(value->object).second) continue;
      auto object = file->object(value->object);
      if (!object) continue;
      held.push_back(std::move(*object));
      values.push_back(&held.back().value);
      continue;
    }
    for (const PdfValue& item : value->items) values.push_back(&item);
    for (const auto& [key, item] : value->entries) values.push_back(&item);
  }
  std::vector<std::uint32_t> out;
  const PdfValue* size = file->trailer().find("Size");
  const auto count = size ? size->number().value_or(0) : 0;
  for (std::uint32_t number = 1; number < count; ++number) {
    if (reached.contains(number)) continue;
    const auto object = file->object(number);
    if (!object || object->value.kind != PdfValue::Kind::Dictionary) continue;
    const PdfValue* type = object->value.find("Type");
    const bool font = type && type->kind == PdfValue::Kind::Name && type->text == "Font";
    if (font || (object->is_stream && object->value.find("Length1"))) out.push_back(number);
  }
  return out;
}

std::size_t lines_of(const std::string& text) {
  std::istringstream lines(text);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

struct Page {
  const char* file;
  std::uint32_t index;
  std::uint32_t page_count;
  int unsteady = 0;  // pixels poppler draws otherwise once the content is written again, unchanged
};

constexpr Page kPages[] = {
    {"matplotlib-type3.pdf", 0, 1, 8},       {"matplotlib-type3-picture.pdf", 0, 1},
    {"ghostscript-inline-image.pdf", 0, 1},  {"gs-inline-image.pdf", 0, 1},
    {"gnuplot-manual-edit-pages.pdf", 0, 2}, {"gnuplot-page41.pdf", 0, 1},
};

// The boxes put on the page: one, or a second needing letters the first
// lacks, which is set in a larger cut of the font file (the first keeps its own).
struct Boxes {
  const char* name;
  std::vector<const char*> texts;
  std::size_t cuts;
};

const Boxes kBoxes[] = {
    {"one text box", {"Zephyrquill"}, 1},
    {"a second box with letters the first lacks", {"Zephyrquill", "Jovial Фёдор"}, 2},
};

TEST(TextBoxFonts, ANewTextIsWrittenByOurWriterWithItsFontOnce) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  testing::TempDir dir;
  for (const Page& source : kPages) {
    SCOPED_TRACE(fmt::format("{} page {}", source.file, source.index + 1));
    const fs::path original_file = testing::fixture_pdf(source.file);
    const auto original = testing::render_with_poppler(original_file, static_cast<int>(source.index), kDpi);
    ASSERT_TRUE(original.has_value());
    const float page_height = static_cast<float>(original->height);
    const std::size_t original_fonts = lines_of(testing::pdffonts(original_file));
    for (const Boxes& boxes : kBoxes) {
      SCOPED_TRACE(boxes.name);
      auto document = testing::open_fixture(source.file);
      ASSERT_TRUE(document);
      auto before = list_page_objects(*document, source.index, DescriptionDetail::Full);
      ASSERT_TRUE(before);
      std::vector<testing::PixelBox> placed;
      for (std::size_t i = 0; i < boxes.texts.size(); ++i) {
        auto index = add_text(*document, source.index, boxes.texts[i], font, 14, 40,
                              15 + 22 * static_cast<float>(i), {10, 90, 10});
        ASSERT_TRUE(index) << index.error().display();
        auto after = list_page_objects(*document, source.index, DescriptionDetail::Full);
        ASSERT_TRUE(after);
        const auto record = std::find_if(after->begin(), after->end(),
                                         [&](const PageObjectInfo& info) { return info.index == *index; });
        ASSERT_NE(record, after->end());
        placed.push_back(testing::pixels_of(*record, page_height));
      }
      // Nothing the engine regenerates: the page's edits stay noted for our writer.
      EXPECT_TRUE(document->loaded().content_edits().contains(source.index));

      EXPECT_EQ(unreached_fonts(testing::saved_bytes(*document)), std::vector<std::uint32_t>{});

      EditPlan plan;
      for (std::uint32_t page = 0; page < source.page_count; ++page) plan.pages.push_back({1, page, 0});
      const fs::path saved = dir / "saved.pdf";
      auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string());
      ASSERT_TRUE(written.has_value()) << written.error().display();
      EXPECT_EQ(testing::qpdf_problems(saved), "");
      const std::string text = testing::text_with_poppler(saved);
      for (const char* placed_text : boxes.texts) EXPECT_EQ(occurrences(text, placed_text), 1u) << text;
      EXPECT_EQ(lines_of(testing::pdffonts(saved)), original_fonts + boxes.cuts) << testing::pdffonts(saved);
      auto bytes = read_regular_file(saved);
      ASSERT_TRUE(bytes);
      EXPECT_EQ(unreached_fonts(*bytes), std::vector<std::uint32_t>{});

      const auto shown = testing::render_with_poppler(saved, static_cast<int>(source.index), kDpi);
      ASSERT_TRUE(shown.has_value());
      const auto [inside, outside] = testing::differing_pixels(*original, *shown, placed, kShade);
      EXPECT_GT(inside, 10);
      EXPECT_LE(outside, source.unsteady);

      // Read again, the page has its own objects as before, the boxes after them.
      auto reopened = testing::open_built_pdf(std::string(bytes->begin(), bytes->end()));
      ASSERT_TRUE(reopened);
      auto read = list_page_objects(*reopened, source.index, DescriptionDetail::Full);
      ASSERT_TRUE(read);
      ASSERT_EQ(read->size(), before->size() + boxes.texts.size());
      for (std::size_t i = 0; i < before->size(); ++i) EXPECT_EQ((*read)[i].kind, (*before)[i].kind) << i;
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
