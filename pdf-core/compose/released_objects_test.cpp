// What the user took off a page, or changed on it, does not stay in the
// saved file: the page's old content stream, and a picture or font it alone
// drew, are wiped from every part of the file, earlier versions an update
// replaced included, by the document's own save and by the saved plan (the
// page's save turns hidden objects into the plan's deletions). What stays
// reads as before.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <variant>

#include "compose/save_plan.h"
#include "live_edits/live_edit.h"
#include "live_edits/place_image.h"
#include "live_edits/text_placing.h"
#include "objects/describe_objects.h"
#include "testing/document_probe.h"
#include "testing/edited_pixels.h"
#include "testing/font_reach.h"
#include "testing/open_documents.h"
#include "testing/peer_readers.h"
#include "testing/stream_traces.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

using Places = std::vector<std::string>;

// Lists the page's objects in full detail. If the listing fails, EXPECT_TRUE fails the test but an
// empty list is still returned, so callers find nothing and report their own failure.
std::vector<PageObjectInfo> records_of(OwnedDocument& document, std::uint32_t page) {
  auto infos = list_page_objects(document, page, DescriptionDetail::Full);
  EXPECT_TRUE(infos.has_value());
  return infos ? *infos : std::vector<PageObjectInfo>{};
}

// The text object whose text holds `word`.
std::optional<std::uint32_t> text_holding(OwnedDocument& document, std::uint32_t page,
                                          std::string_view word) {
  // Matches a substring of each text object's text in listing order, so the first object that
  // contains the word wins. Records without text are skipped.
  for (const PageObjectInfo& record : records_of(document, page)) {
    if (record.kind == PageObjectKind::Text && record.text && record.text->find(word) != std::string::npos)
      return record.index;
  }
  return std::nullopt;
}

// The first object of `kind` at least a few points wide lying on the page.
std::optional<std::uint32_t> first_of(OwnedDocument& document, std::uint32_t page, PageObjectKind kind) {
  // The bounds skip slivers and objects off the page, so the edit lands on something that draws
  // visibly. A record 3 points wide is passed over, as is one at y 0 or y 6000.
  for (const PageObjectInfo& record : records_of(document, page)) {
    if (record.kind == kind && record.width > 4 && record.height > 2 && record.y > 0 && record.y < 5000)
      return record.index;
  }
  return std::nullopt;
}

// The operands of the page's text shows written as hex strings, in order.
std::vector<std::string> hex_shows(const std::string& content) {
  // Each '<' opens a hex string unless the next character is also '<'. In that case both
  // characters of the dictionary opener are stepped over, so "<< /A 1 >> <0102> Tj" yields only
  // "<0102>".
  std::vector<std::string> shows;
  for (std::size_t at = content.find('<'); at != std::string::npos; at = content.find('<', at + 1)) {
    if (at + 1 < content.size() && content[at + 1] == '<') {
      ++at;
      continue;
    }
    const std::size_t end = content.find('>', at);
    // An unclosed string ends the scan; it does not take the rest of the stream.
    if (end == std::string::npos) break;
    shows.push_back(content.substr(at, end - at + 1));
    at = end;
  }
  return shows;
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps every byte as given, so the file holds exactly what the document's own save
  // produced.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The words of a text, counted (poppler may lay a moved line out elsewhere).
std::map<std::string, int> words_of(const std::string& text) {
  // Splits on whitespace and counts each word. Two texts compare equal when they hold the same
  // words the same number of times, whatever order or line breaks the reader gives them.
  std::map<std::string, int> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) ++words[word];
  return words;
}

std::size_t lines_of(const std::string& text) {
  std::istringstream lines(text);
  std::size_t count = 0;
  // Only non-empty lines count. The tests compare these counts of pdffonts output, where a font
  // that stays behind adds a line.
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

EditPlan whole_document(std::uint32_t pages) {
  EditPlan plan;
  // Keeps pages 0 to pages-1 of source 1, the id each test maps its document to in its SourceMap,
  // in their own order. For example, whole_document(2) plans page 0, then page 1.
  for (std::uint32_t page = 0; page < pages; ++page) plan.pages.push_back({1, page, 0});
  return plan;
}

TEST(ReleasedObjects, ADeletedLineLeavesNoTraceInTheSavedFile) {
  const fs::path source = testing::fixture_pdf("libreoffice-lines.pdf");
  // The page's content stream as qpdf reads it before any edit. No part of a saved file may hold
  // it again.
  const std::string old_content = testing::page_content_with_qpdf(source, 0);
  const std::vector<std::string> shows = hex_shows(old_content);
  // The fixture's page shows three lines as hex strings; the middle one is the line deleted below.
  ASSERT_EQ(shows.size(), 3u) << old_content;
  const std::string& deleted_line = shows[1];
  // Finding the line in two places before the save shows that places_holding can find it. After
  // the save, finding no place means it is gone, not overlooked.
  ASSERT_EQ(testing::places_holding(source, deleted_line).size(), 2u)
      << "the line is found in the page's stream, by qpdf and in the bytes";

  struct Case {
    const char* name;
    bool hidden_first;  // the page hides it live, then its save deletes it
    bool move_another;  // and the first line is moved as well
  };
  const Case cases[] = {
      {"hidden, then deleted by the page's save", true, false},
      {"deleted by the plan alone", false, false},
      {"hidden beside a moved line", true, true},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a fresh document, so hiding or moving in one case never carries into the
    // next.
    auto document = testing::open_fixture("libreoffice-lines.pdf");
    ASSERT_TRUE(document);
    const auto line = text_holding(*document, 0, "Zanzibar");
    const auto first = text_holding(*document, 0, "first");
    ASSERT_TRUE(line && first);
    if (c.hidden_first) {
      ASSERT_TRUE(edit_page_object(*document, 0, *line, SetHiddenOp{true}));
    }
    if (c.move_another) {
      ASSERT_TRUE(edit_page_object(*document, 0, *first, MoveOp{30, -4}));
    }
    EditPlan plan = whole_document(1);
    // Every case deletes the line through the plan. In the hidden cases, the plan deletes an
    // object the page already stopped showing.
    plan.objects.push_back({0, *line, DeleteOp{}});
    const fs::path saved = dir / "saved.pdf";
    auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string());
    ASSERT_TRUE(written.has_value()) << written.error().display();

    EXPECT_EQ(testing::qpdf_problems(saved), "");
    EXPECT_EQ(testing::places_holding(saved, deleted_line), Places{});
    // The old stream must not survive whole either, not even as an earlier revision that an update
    // replaced.
    EXPECT_EQ(testing::places_holding(saved, old_content), Places{});
    const std::string text = testing::text_with_poppler(saved);
    EXPECT_EQ(text.find("Zanzibar"), std::string::npos) << text;
    // The lines around the deleted one must still read, so the deletion is shown to be narrow.
    EXPECT_NE(text.find("Keep this first line of text"), std::string::npos) << text;
    EXPECT_NE(text.find("Keep the closing line as well"), std::string::npos) << text;
  }
}

// An edit as the page makes it; answers the objects it leaves hidden,
// which the page's save deletes.
using Edit = std::function<std::vector<std::uint32_t>(OwnedDocument&, std::uint32_t object)>;

TEST(ReleasedObjects, AnEditedPageKeepsNoOldContent) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  struct Case {
    const char* name;
    PageObjectKind kind;
    Edit edit;
    bool same_words;  // the page reads the same words afterwards
  };
  const std::vector<Case> cases = {
      {"move a text", PageObjectKind::Text,
       [](OwnedDocument& document, std::uint32_t object) {
         EXPECT_TRUE(edit_page_object(document, 0, object, MoveOp{4, 3}));
         return std::vector<std::uint32_t>{};
       },
       true},
      {"recolour a text", PageObjectKind::Text,
       [](OwnedDocument& document, std::uint32_t object) {
         EXPECT_TRUE(edit_page_object(document, 0, object, SetFillOp{{200, 30, 30}, 255}));
         return std::vector<std::uint32_t>{};
       },
       true},
      {"move a path", PageObjectKind::Path,
       [](OwnedDocument& document, std::uint32_t object) {
         EXPECT_TRUE(edit_page_object(document, 0, object, MoveOp{-10, 12}));
         return std::vector<std::uint32_t>{};
       },
       true},
      {"retype a text", PageObjectKind::Text,
       [&font](OwnedDocument& document, std::uint32_t object) {
         auto created = retype_text(document, 0, object, "Quokkaretyped", font);
         EXPECT_TRUE(created.has_value());
         if (!created) return std::vector<std::uint32_t>{};
         // The new object takes the original's place: the original is hidden and the new one
         // shown. The original's index is returned so the plan deletes it.
         EXPECT_TRUE(edit_page_object(document, 0, object, SetHiddenOp{true}));
         EXPECT_TRUE(edit_page_object(document, 0, *created, SetHiddenOp{false}));
         return std::vector<std::uint32_t>{object};
       },
       false},
  };
  struct Source {
    const char* file;
    std::uint32_t pages;
  };
  // Type1 text beside Type3 bitmap text (pdfTeX), and Type3 text with ink (matplotlib).
  const Source sources[] = {{"gnuplot-manual-edit-pages.pdf", 2}, {"matplotlib-type3.pdf", 1}};
  testing::TempDir dir;
  for (const Source& source : sources) {
    SCOPED_TRACE(source.file);
    const fs::path original = testing::fixture_pdf(source.file);
    const std::string old_content = testing::page_content_with_qpdf(original, 0);
    // A stream this long rules out a near-empty page, where finding no trace of the old content
    // would prove nothing.
    ASSERT_GT(old_content.size(), 100u);
    const auto original_words = words_of(testing::text_with_poppler(original));
    int tried = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto document = testing::open_fixture(source.file);
      ASSERT_TRUE(document);
      const auto object = first_of(*document, 0, c.kind);
      // Only cases that find an object of their kind count toward the minimum below.
      if (!object) continue;  // a page without such an object
      ++tried;
      const std::vector<std::uint32_t> hidden = c.edit(*document, *object);
      // A failed edit inside the lambda stops the whole test; the saves would otherwise check a
      // page the edit never reached.
      if (HasFailure()) return;

      std::vector<fs::path> saves;
      // The document's own save is checked only when the edit hides nothing, because only the plan
      // turns hidden objects into deletions.
      if (hidden.empty()) {
        // The document's own save.
        saves.push_back(dir / "own.pdf");
        write_file(saves.back(), testing::saved_bytes(*document));
      }
      EditPlan plan = whole_document(source.pages);
      // Each hidden object becomes a deletion on page 0, the page every edit here was made on.
      for (const std::uint32_t gone : hidden) plan.objects.push_back({0, gone, DeleteOp{}});
      saves.push_back(dir / "plan.pdf");
      auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saves.back().string());
      ASSERT_TRUE(written.has_value()) << written.error().display();

      for (const fs::path& saved : saves) {
        SCOPED_TRACE(saved.filename().string());
        EXPECT_EQ(testing::qpdf_problems(saved), "");
        EXPECT_EQ(testing::places_holding(saved, old_content), Places{});
        // No embedded font may remain that no page reaches, such as the font of the text the
        // retype case replaced.
        EXPECT_EQ(testing::fonts_no_page_reaches(saved), std::vector<std::string>{});
        const auto words = words_of(testing::text_with_poppler(saved));
        // Retyping changes the words, so only the other edits compare with the original's word
        // counts.
        if (c.same_words) {
          EXPECT_EQ(words, original_words);
        }
      }
    }
    // At least three of the four cases must find an object on each source's first page, so a
    // fixture lacking paths or text cannot pass by skipping cases.
    EXPECT_GE(tried, 3);
  }
}

ImageInput striped_picture() {
  // A 16 by 8 RGBA picture, fully opaque, whose left eight columns are red (221, 37, 29) and right
  // eight blue (19, 37, 203). Each row repeats the same 64 bytes.
  ImageInput image{16, 8, {}};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const bool red = x < image.width / 2;
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(red ? 221 : 19), 37,
                                           static_cast<std::uint8_t>(red ? 29 : 203), 255});
    }
  }
  return image;
}

TEST(ReleasedObjects, APlanDeletesPlacedTextAndPictures) {
  const TextFont font = testing::retyping_font();
  ASSERT_FALSE(font.bytes.empty()) << "no sans-serif font installed";
  // A row of the picture as its samples are stored: eight red pixels, eight blue.
  std::string row;
  // Three bytes a pixel with no alpha: 16 pixels give a 48-byte row to search the saved file for.
  for (int x = 0; x < 16; ++x)
    row += x < 8 ? std::string{'\xDD', '\x25', '\x1D'} : std::string{'\x13', '\x25', '\xCB'};
  struct Case {
    const char* name;
    bool delete_text;
    bool delete_picture;
  };
  const Case cases[] = {
      {"the text deleted", true, false},
      {"the picture deleted", false, true},
      {"both deleted", true, true},
  };
  testing::TempDir dir;
  const fs::path source = testing::fixture_pdf("libreoffice-lines.pdf");
  // The number of font lines pdffonts prints for the untouched fixture. Once the added text is
  // deleted, the saved file must come back to this count.
  const std::size_t original_fonts = lines_of(testing::pdffonts(source));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = testing::open_fixture("libreoffice-lines.pdf");
    ASSERT_TRUE(document);
    auto text = add_text(*document, 0, "Zephyrquill", font, 18, 60, 300, {10, 90, 10});
    ASSERT_TRUE(text) << text.error().display();
    auto picture = add_image_to_page(*document, 0, striped_picture(), 300, 300, 96, 48);
    ASSERT_TRUE(picture) << picture.error().display();

    EditPlan plan = whole_document(1);
    // Deletions are added only for the objects the case names; a placed object left out of the
    // plan must survive the save.
    if (c.delete_text) plan.objects.push_back({0, *text, DeleteOp{}});
    if (c.delete_picture) plan.objects.push_back({0, *picture, DeleteOp{}});
    const fs::path saved = dir / "saved.pdf";
    auto written = save_edit_plan(plan, SourceMap{{1, document.get()}}, {}, saved.string());
    ASSERT_TRUE(written.has_value()) << written.error().display();

    EXPECT_EQ(testing::qpdf_problems(saved), "");
    EXPECT_EQ(testing::fonts_no_page_reaches(saved), std::vector<std::string>{});
    const std::string read = testing::text_with_poppler(saved);
    // The added word is missing exactly when its text was deleted, and is read otherwise.
    EXPECT_EQ(read.find("Zephyrquill") == std::string::npos, c.delete_text) << read;
    EXPECT_NE(read.find("Keep the closing line as well"), std::string::npos) << read;
    // The cut the deleted text was set in is gone with it.
    if (c.delete_text) {
      EXPECT_EQ(lines_of(testing::pdffonts(saved)), original_fonts) << testing::pdffonts(saved);
    }
    // The picture's row is found exactly when the picture was kept.
    EXPECT_EQ(testing::places_holding(saved, row).empty(), c.delete_picture);
  }
}

}  // namespace
}  // namespace tavorin::pdf
