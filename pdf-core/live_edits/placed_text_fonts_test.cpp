// A placed text typed again with new letters, or taken away, leaves the
// font cut it was set in behind: the saved file, by the document's own save
// and by the saved plan (which deletes what the page hides), holds no font
// that no page reaches, so files do not grow with every retype and the
// letters of a deleted text are gone from the file. Cuts still in use stay.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <variant>

#include "compose/save_plan.h"
#include "live_edits/live_edit.h"
#include "live_edits/text_placing.h"
#include "testing/document_probe.h"
#include "testing/edited_pixels.h"
#include "testing/font_reach.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

std::size_t lines_of(const std::string& text) {
  std::istringstream lines(text);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

// What the user does to the placed texts, by their place in the list of
// texts placed so far (boxes put first, then lines retyped as new objects).
struct Place {
  const char* text;
};
struct Type {  // the text typed again in its own font (the page's setText)
  std::size_t text;
  const char* to;
};
struct Retype {  // the line set again as a new object (retype_text), the old one hidden
  std::size_t text;
  const char* to;
};
struct Hide {  // hidden (taken away; the saved plan deletes it) or shown again
  std::size_t text;
  bool hidden;
};
using Step = std::variant<Place, Type, Retype, Hide>;

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<const char*> shown;  // what the saved page reads
  std::vector<const char*> gone;   // what it no longer holds
  std::size_t cuts;                // cuts of the placed font the file keeps
};

const Case kCases[] = {
    {"a text typed again with new letters",
     {Place{"Zephyrquill"}, Type{0, "Jovial Фёдор"}},
     {"Jovial Фёдор"},
     {"Zephyrquill"},
     1},
    {"a text typed again twice",
     {Place{"Zephyrquill"}, Type{0, "Jovial Фёдор"}, Type{0, "Quartz Björk"}},
     {"Quartz Björk"},
     {"Zephyrquill", "Jovial"},
     1},
    {"a retype undone",
     {Place{"Zephyrquill"}, Type{0, "Jovial Фёдор"}, Type{0, "Zephyrquill"}},
     {"Zephyrquill"},
     {"Jovial"},
     1},
    {"a text deleted", {Place{"Zephyrquill"}, Hide{0, true}}, {}, {"Zephyrquill"}, 0},
    {"a line set again as a new object",
     {Place{"Zephyrquill"}, Retype{0, "Jovial Фёдор"}},
     {"Jovial Фёдор"},
     {"Zephyrquill"},
     1},
    {"a line set again, undone",
     {Place{"Zephyrquill"}, Retype{0, "Jovial Фёдор"}, Hide{1, true}, Hide{0, false}},
     {"Zephyrquill"},
     {"Jovial"},
     1},
    {"a second box typed again while the first keeps its cut",
     {Place{"Zephyrquill"}, Place{"Jovial Фёдор"}, Type{1, "Quartz Björk"}},
     {"Zephyrquill", "Quartz Björk"},
     {"Jovial"},
     2},
};

struct Page {
  const char* file;
  std::uint32_t page_count;
};

constexpr Page kPages[] = {
    {"matplotlib-type3.pdf", 1},
    {"matplotlib-type3-picture.pdf", 1},
    {"gnuplot-manual-edit-pages.pdf", 2},
    {"gnuplot-page41.pdf", 1},
};

// Applies `steps` to page 0; answers each placed text's object index and
// whether it is hidden now.
void apply(OwnedDocument& document, const std::vector<Step>& steps, const TextFont& font,
           std::vector<std::pair<std::uint32_t, bool>>& texts) {
  for (const Step& step : steps) {
    if (const auto* place = std::get_if<Place>(&step)) {
      auto index = add_text(document, 0, place->text, font, 14, 40,
                            15 + 22 * static_cast<float>(texts.size()), {10, 90, 10});
      ASSERT_TRUE(index) << index.error().display();
      texts.emplace_back(*index, false);
    } else if (const auto* type = std::get_if<Type>(&step)) {
      auto typed = edit_page_object(document, 0, texts.at(type->text).first, SetTextOp{type->to});
      ASSERT_TRUE(typed) << typed.error().display();
    } else if (const auto* retype = std::get_if<Retype>(&step)) {
      const std::uint32_t old = texts.at(retype->text).first;
      auto index = retype_text(document, 0, old, retype->to, font);
      ASSERT_TRUE(index) << index.error().display();
      ASSERT_TRUE(edit_page_object(document, 0, old, SetHiddenOp{true}));
      ASSERT_TRUE(edit_page_object(document, 0, *index, SetHiddenOp{false}));
      texts.at(retype->text).second = true;
      texts.emplace_back(*index, false);
    } else if (const auto* hide = std::get_if<Hide>(&step)) {
      ASSERT_TRUE(edit_page_object(document, 0, texts.at(hide->text).first, SetHiddenOp{hide->hidden}));
      texts.at(hide->text).second = hide->hidden;
    }
  }
}

TEST(PlacedTextFonts, ACutNoTextUsesAnyMoreIsNotSaved) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  testing::TempDir dir;
  for (const Page& source : kPages) {
    SCOPED_TRACE(source.file);
    const std::size_t original_fonts = lines_of(testing::pdffonts(testing::fixture_pdf(source.file)));
    for (const Case& edit : kCases) {
      SCOPED_TRACE(edit.name);
      auto document = testing::open_fixture(source.file);
      ASSERT_TRUE(document);
      std::vector<std::pair<std::uint32_t, bool>> texts;
      apply(*document, edit.steps, font, texts);
      if (HasFatalFailure()) return;
      bool any_hidden = false;
      for (const auto& [index, hidden] : texts) any_hidden = any_hidden || hidden;

      // The document's own save keeps hidden texts (off the page), and the fonts they are set in.
      const fs::path own = dir / "own.pdf";
      {
        const auto bytes = testing::saved_bytes(*document);
        std::ofstream(own, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
      EXPECT_EQ(testing::qpdf_problems(own), "");
      EXPECT_EQ(testing::fonts_no_page_reaches(own), std::vector<std::string>{});
      if (!any_hidden) {
        EXPECT_EQ(lines_of(testing::pdffonts(own)), original_fonts + edit.cuts) << testing::pdffonts(own);
      }

      // The saved plan deletes what the page hides, as the page's plan does.
      EditPlan plan;
      for (std::uint32_t page = 0; page < source.page_count; ++page) plan.pages.push_back({1, page, 0});
      for (const auto& [index, hidden] : texts) {
        if (hidden) plan.objects.push_back({0, index, DeleteOp{}});
      }
      const fs::path saved = dir / "saved.pdf";
      auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string());
      ASSERT_TRUE(written.has_value()) << written.error().display();
      EXPECT_EQ(testing::qpdf_problems(saved), "");
      EXPECT_EQ(testing::fonts_no_page_reaches(saved), std::vector<std::string>{});
      // A text the plan deletes takes the cut it alone was set in along.
      EXPECT_EQ(lines_of(testing::pdffonts(saved)), original_fonts + edit.cuts) << testing::pdffonts(saved);
      const std::string text = testing::text_with_poppler(saved);
      for (const char* shown : edit.shown) {
        std::istringstream words(shown);  // poppler may lay a line's words out apart
        for (std::string word; words >> word;) EXPECT_NE(text.find(word), std::string::npos) << text;
      }
      for (const char* gone : edit.gone) EXPECT_EQ(text.find(gone), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
