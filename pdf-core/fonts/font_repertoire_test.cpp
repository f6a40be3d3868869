// The repertoire read in one pass over each page's characters answers what
// reading each text object's text through a text page of its own answered,
// on real documents; and pieces of pages join into the answer of all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "document/open_file.h"
#include "engine/engine_text.h"
#include "engine/handles.h"
#include "fonts/document_fonts.h"
#include "fonts/font_repertoire.h"
#include "fonts/text_object_walk.h"
#include "testing/open_documents.h"
#include "text/code_points.h"

namespace tavorin::pdf {
namespace {

// Debian's gnuplot manual (gnuplot-doc): 50 pages of it took 16 s when every
// text object built a text page of its own.
constexpr const char* kGnuplotManual = "/usr/share/doc/gnuplot/gnuplot.pdf";

// The repertoire as it was read before: a text page loaded and closed for
// every text object, and the object's text asked of it. That text also takes
// a space that follows the object's last character, whichever object drew
// the space.
FontRepertoire repertoire_with_a_text_page_per_object(const OwnedDocument& owned, std::uint32_t max_pages) {
  std::map<std::string, std::set<char32_t>> characters;
  {
    PdfiumLock lock;
    const LoadedDocument& document = owned.loaded();
    const PdfiumApi& api = document.api();
    for_each_text_object(
        lock, document, {0, max_pages}, [&](std::uint32_t, FPDF_PAGE page, FPDF_PAGEOBJECT object) {
          auto& set = characters[without_subset_prefix(font_base_name(api, api.FPDFTextObj_GetFont(object)))];
          const TextPagePtr text_page = load_text_page(api, page);
          if (!text_page) return;
          const auto bytes = read_engine_bytes([&](void* buffer, unsigned long length) {
            return api.FPDFTextObj_GetText(object, text_page.get(), static_cast<FPDF_WCHAR*>(buffer), length);
          });
          const auto text = text::decode_utf16_strict(bytes, text::ByteOrder::LittleEndian);
          if (!text) return;
          for (char32_t c : text::decode_utf8(*text)) {
            if (c >= 0x20 && c != 0x7F) set.insert(c);
          }
        });
  }
  FontRepertoire repertoire;
  for (const auto& [name, set] : characters) {
    std::string text;
    for (char32_t c : set) text::append_utf8(text, c);
    repertoire.emplace_back(name, std::move(text));
  }
  return repertoire;
}

// The pieces of `piece` pages each joined as the page joins them.
FontRepertoire joined_pieces(const OwnedDocument& document, std::uint32_t pages, std::uint32_t piece) {
  std::map<std::string, std::set<char32_t>> joined;
  for (std::uint32_t first = 0; first < pages; first += piece) {
    for (const auto& [name, text] : collect_font_repertoire(document, piece, first)) {
      auto& set = joined[name];
      for (char32_t c : text::decode_utf8(text)) set.insert(c);
    }
  }
  FontRepertoire repertoire;
  for (const auto& [name, set] : joined) {
    std::string text;
    for (char32_t c : set) text::append_utf8(text, c);
    repertoire.emplace_back(name, std::move(text));
  }
  return repertoire;
}

// `repertoire` without its spaces, and the fonts that had one.
std::pair<FontRepertoire, std::set<std::string>> spaces_apart(FontRepertoire repertoire) {
  std::set<std::string> with_space;
  for (auto& [name, characters] : repertoire) {
    if (std::erase(characters, ' ') > 0) with_space.insert(name);
  }
  return {std::move(repertoire), std::move(with_space)};
}

// The same characters for every font; a space only for fonts the old reading
// gave one (it may also have given one borrowed from a neighbour).
void expect_same_characters(const FontRepertoire& now, const FontRepertoire& before,
                            const std::string& what) {
  const auto [now_letters, now_spaces] = spaces_apart(now);
  const auto [letters_before, spaces_before] = spaces_apart(before);
  EXPECT_EQ(now_letters, letters_before) << what;
  for (const auto& name : now_spaces) EXPECT_TRUE(spaces_before.contains(name)) << what << ": " << name;
}

void expect_same_answers(const OwnedDocument& document, std::uint32_t pages, const std::string& what) {
  const FontRepertoire before = repertoire_with_a_text_page_per_object(document, pages);
  ASSERT_FALSE(before.empty()) << what;
  const FontRepertoire now = collect_font_repertoire(document, pages);
  expect_same_characters(now, before, what);
  EXPECT_EQ(joined_pieces(document, pages, 2), now) << what << ", in pieces of 2 pages";
  EXPECT_EQ(joined_pieces(document, pages, 1), now) << what << ", page by page";
}

TEST(FontRepertoire, OnePassOverAPagesCharactersAnswersAsEachObjectsTextOnRealDocuments) {
  // pdfTeX (Type1 and Type3 bitmap fonts), two columns, matplotlib's Type3
  // text, LibreOffice with a form, Chromium's print of emoji and notes.
  for (const char* name : {"gnuplot-manual-pages.pdf", "gnuplot-manual-edit-pages.pdf",
                           "pdflatex-two-columns.pdf", "matplotlib-type3.pdf", "libreoffice-form.pdf",
                           "chromium-emoji-notes.pdf", "lmodern-glyph-table.pdf"}) {
    const auto document = testing::open_fixture(name);
    ASSERT_TRUE(document) << name;
    expect_same_answers(*document, 50, name);
  }
}

TEST(FontRepertoire, OnePassOverAPagesCharactersAnswersAsEachObjectsTextOnFiftyPagesOfTheGnuplotManual) {
  ASSERT_TRUE(std::filesystem::exists(kGnuplotManual)) << kGnuplotManual << " missing (gnuplot-doc)";
  auto opened = open_document_file(kGnuplotManual, std::nullopt);
  ASSERT_TRUE(opened) << opened.error().display();
  expect_same_answers(*opened->document, 50, "gnuplot manual");
}

TEST(FontRepertoire, APieceFromAPageOnReadsThosePagesOnly) {
  const auto document = testing::open_fixture("gnuplot-manual-pages.pdf");
  ASSERT_TRUE(document);
  // Past the end: nothing; a piece reaching past the end stops there.
  EXPECT_TRUE(collect_font_repertoire(*document, 5, 9).empty());
  EXPECT_TRUE(collect_font_repertoire(*document, 5, 4'000'000'000u).empty());
  EXPECT_EQ(collect_font_repertoire(*document, 50, 8), collect_font_repertoire(*document, 1, 8));
  EXPECT_NE(collect_font_repertoire(*document, 1, 8), collect_font_repertoire(*document, 1, 0));
}

// The page joins document_fonts pieces as it joins the repertoire's: each
// name once, as first met, ascending by name.
TEST(DocumentFonts, PiecesJoinIntoTheListOfAllThePages) {
  const auto document = testing::open_fixture("gnuplot-manual-pages.pdf");
  ASSERT_TRUE(document);
  const auto whole = list_document_fonts(*document, 50);
  ASSERT_FALSE(whole.empty());
  std::map<std::string, bool> joined;
  for (std::uint32_t first = 0; first < 9; first += 2) {
    for (const auto& font : list_document_fonts(*document, 2, first))
      joined.emplace(font.name, font.embedded);
  }
  std::vector<DocumentFont> pieces;
  for (const auto& [name, embedded] : joined) pieces.push_back({name, embedded});
  EXPECT_EQ(pieces, whole);
  EXPECT_TRUE(list_document_fonts(*document, 2, 9).empty());
}

}  // namespace
}  // namespace tavorin::pdf
