/*
 * Checks text extraction against the engine and against small built pages. One helper compares
 * every rectangle's text from PageCharacters with the engine's bounded text on each page of a
 * document. The other tests build one-page PDFs through PdfBuilder to check the visible-corner
 * origin, line breaks, control characters, line-end hyphens, the piece cap, pages without text and
 * out-of-range indices.
 */
#include "search/page_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/page_access.h"
#include "engine/handles.h"
#include "search/page_characters.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"
#include "text/code_points.h"
#include "text/utf16.h"

namespace tavorin::pdf {
namespace {

using testing::BuiltPage;
using testing::PdfBuilder;

// Builds a one-page document, handing the optional ToUnicode map to add_page_tree for the
// control-character test.
std::unique_ptr<OwnedDocument> one_page(BuiltPage page, std::string_view to_unicode = "") {
  PdfBuilder pdf;
  const auto tree = testing::add_page_tree(pdf, {std::move(page)}, "", to_unicode);
  return testing::open_built_pdf(pdf.finish(tree.catalog));
}

std::string text_line(float x, float y, std::string_view text, std::string_view font = "F1") {
  // Each call is its own BT/ET text object at 12 points, placed by Td at (x, y).
  return fmt::format("BT /{} 12 Tf {} {} Td ({}) Tj ET\n", font, x, y, testing::pdf_literal(text));
}

std::vector<std::string> texts(const std::vector<TextPiece>& pieces) {
  std::vector<std::string> out;
  for (const TextPiece& piece : pieces) out.push_back(piece.text);
  return out;
}

// The text of every rectangle must be what the engine's own bounded-text
// call gives for it. Answers the number of rectangles compared.
std::size_t expect_rect_texts_match_engine(const OwnedDocument& document, std::string_view name) {
  std::size_t compared = 0;
  PdfiumLock lock;
  const LoadedDocument& loaded = document.loaded();
  const PdfiumApi& api = loaded.api();
  for (std::uint32_t p = 0; p < page_count(lock, loaded); ++p) {
    auto page = open_page(lock, loaded, p);
    EXPECT_TRUE(page.has_value());
    if (!page) continue;
    TextPagePtr text_page = load_text_page(api, page->get());
    if (!text_page) continue;
    const PageCharacters characters = PageCharacters::read(api, text_page.get());
    // Counts rectangles over every character, as the engine's whole-page reference.
    const int rects = api.FPDFText_CountRects(text_page.get(), 0, static_cast<int>(characters.size()));
    std::vector<TextUnit> units;
    for (int r = 0; r < rects; ++r) {
      double l = 0, t = 0, rt = 0, b = 0;
      EXPECT_TRUE(api.FPDFText_GetRect(text_page.get(), r, &l, &t, &rt, &b));
      const PdfRect rect = rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(rt),
                                        static_cast<float>(t));
      // A first call with no buffer answers the length in UTF-16 units and the second fills it;
      // note the engine's argument order is left, top, right, bottom.
      const int length = api.FPDFText_GetBoundedText(text_page.get(), rect.left, rect.top, rect.right,
                                                     rect.bottom, nullptr, 0);
      std::u16string engine(static_cast<std::size_t>(std::max(length, 0)), u'\0');
      api.FPDFText_GetBoundedText(text_page.get(), rect.left, rect.top, rect.right, rect.bottom,
                                  reinterpret_cast<unsigned short*>(engine.data()), length);
      while (!engine.empty() && engine.back() == u'\0') engine.pop_back();

      EXPECT_TRUE(characters.text_in_rect(rect, units));
      std::u32string ours;
      for (const TextUnit& unit : units) ours.push_back(unit.code);
      std::span<const char16_t> engine_units(engine.data(), engine.size());
      // Engine text that cannot convert from UTF-16 becomes a marker that no real text matches, so
      // the mismatch shows in the message.
      EXPECT_EQ(text::encode_utf8(ours), text::utf16_to_utf8(engine_units).value_or("<invalid>"))
          << name << " page " << p << " rect " << r;
      ++compared;
    }
  }
  return compared;
}

TEST(PageCharacters, RectangleTextMatchesTheEnginesBoundedTextOnRealDocuments) {
  std::size_t compared = 0;
  for (const char* name : {"minimal-document.pdf", "pdflatex-4-pages.pdf", "pdflatex-outline.pdf",
                           "pdflatex-forms.pdf", "libreoffice-form.pdf", "habibi-rotated.pdf",
                           "libre-office-link.pdf", "annotated_pdf.pdf", "pdflatex-image.pdf"}) {
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document);
    compared += expect_rect_texts_match_engine(*document, name);
  }
  // A floor on rectangles compared, so the test cannot pass on pages that yield almost none.
  EXPECT_GT(compared, 300u);
}

TEST(PageCharacters, RectangleTextMatchesTheEnginesBoundedTextWhereTextOverlaps) {
  BuiltPage page;
  // Overprinted and shifted copies, a word on the line below reaching into
  // the line above, lines of different sizes, rotated text and spaces.
  page.content = text_line(72, 700, "Bold  word") + text_line(72.4f, 700.2f, "Bold  word") +
                 text_line(80, 694, "under it") + "BT /F1 30 Tf 300 690 Td (Big) Tj ET\n" +
                 "BT /F1 12 Tf 0 1 -1 0 500 400 Tm (Upwards text) Tj ET\n" + text_line(72, 650, "a  b   c") +
                 text_line(72, 640, "next") + text_line(200, 640, "same line");
  auto document = one_page(page);
  ASSERT_TRUE(document);
  // More than five rectangles must be compared, so the built page must break into several separate
  // rectangles.
  EXPECT_GT(expect_rect_texts_match_engine(*document, "overlaps"), 5u);
}

TEST(PageText, PiecesCarryUntrimmedTextAndPointsFromTheVisibleCorner) {
  BuiltPage page;
  // The crop box's lower-left corner (50, 50) is the origin, so text set at 60, 700 reports x near
  // 10 and y near 650; the three-space line is blank and left out.
  page.extra = "/CropBox [50 50 612 792]";
  page.content = text_line(60, 700, "Hello world") + text_line(60, 600, "   ") + text_line(300, 100, "x");
  auto document = one_page(page);
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value()) << pieces.error().display();
  EXPECT_EQ(texts(*pieces), (std::vector<std::string>{"Hello world", "x"}));
  const TextPiece& hello = pieces->front();
  EXPECT_NEAR(hello.x, 10.8f, 1.0f);  // the H's ink starts just right of x = 60
  EXPECT_NEAR(hello.y, 650.0f, 1.0f);
  EXPECT_NEAR(hello.height, 8.6f, 1.0f);
  EXPECT_GT(hello.width, 50.0f);
}

TEST(PageText, LinesOfOneBlockKeepTheirLineBreaks) {
  BuiltPage page;
  page.content = text_line(72, 700, "first line") + text_line(72, 686, "second line");
  auto document = one_page(page);
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  // A generated space or line break after a piece's last character stays.
  ASSERT_EQ(pieces->size(), 2u);
  // The first piece may end in a generated line break or space, so only its first ten bytes,
  // "first line", are checked.
  EXPECT_EQ((*pieces)[0].text.substr(0, 10), "first line");
  EXPECT_EQ((*pieces)[1].text, "second line");
}

TEST(PageText, ControlCharactersBecomeReplacementOrSpace) {
  // Font F2 maps the code of 'A' (a visible glyph) and of the space (an
  // empty glyph) to control characters.
  BuiltPage page;
  page.content = text_line(72, 700, "BA B", "F2");
  // 'A' maps to U+0009, space to U+0001 and 'B' to itself.
  auto document = one_page(page, testing::to_unicode_cmap({{'A', 0x09}, {' ', 0x01}, {'B', 'B'}}));
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  std::string all;
  for (const TextPiece& piece : *pieces) all += piece.text;
  EXPECT_EQ(all.find('\t'), std::string::npos);
  // The visible glyph mapped to a control character reads as U+FFFD right after the B, and no tab
  // survives anywhere.
  EXPECT_NE(all.find("B\uFFFD"), std::string::npos) << all;
}

// The engine's marker for a hyphen that breaks a word at a line end reads as "-".
TEST(PageText, ALineEndHyphenReadsAsAHyphen) {
  BuiltPage page;
  page.content = text_line(72, 700, "this word is taki-") + text_line(72, 686, "ng its time");
  auto document = one_page(page);
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  std::string all;
  for (const TextPiece& piece : *pieces) all += piece.text;
  // The marker must come through as '-' and never as U+FFFD.
  EXPECT_NE(all.find("taki-"), std::string::npos) << all;
  EXPECT_EQ(all.find("\uFFFD"), std::string::npos) << all;
}

TEST(PageText, AtMostFourThousandPieces) {
  BuiltPage page;
  // 4500 one-letter lines, 50 per row on 90 rows, 11 points apart across and 8 down, giving more
  // separate rectangles than kMaxTextPieces.
  for (int i = 0; i < 4500; ++i) page.content += text_line(10 + (i % 50) * 11, 10 + (i / 50) * 8, "w");
  auto document = one_page(page);
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  EXPECT_EQ(pieces->size(), kMaxTextPieces);
}

TEST(PageText, PagesWithoutTextAndPagesPastTheEnd) {
  BuiltPage drawing;
  drawing.content = "0 0 1 rg 100 100 200 200 re f\n";
  auto document = one_page(drawing);
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  EXPECT_TRUE(pieces->empty());
  // Index 1 is just past the only page; 4294967295 is the largest index, whose one-based number is
  // formed in 64 bits so it shows as 4294967296 instead of wrapping to 0.
  for (std::uint32_t index : {1u, 4294967295u}) {
    auto missing = extract_page_text(*document, index);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().display(),
              fmt::format("страница {} не существует (в документе 1)", std::uint64_t{index} + 1));
  }
}

TEST(PageText, RealDocumentsIncludingRotatedAndLockedOnes) {
  auto latex = testing::open_fixture("minimal-document.pdf");
  ASSERT_TRUE(latex);
  auto pieces = extract_page_text(*latex, 0);
  ASSERT_TRUE(pieces.has_value());
  ASSERT_FALSE(pieces->empty());

  auto rotated = testing::open_fixture("habibi-rotated.pdf");
  ASSERT_TRUE(rotated);
  // Each of the rotated fixture's first four pages must yield pieces.
  for (std::uint32_t p = 0; p < 4; ++p) {
    auto rotated_pieces = extract_page_text(*rotated, p);
    ASSERT_TRUE(rotated_pieces.has_value());
    EXPECT_FALSE(rotated_pieces->empty()) << p;
  }

  // The locked fixture is opened with its password, and its first page must still yield text.
  auto locked = testing::open_fixture("libreoffice-writer-password.pdf", "openpassword");
  ASSERT_TRUE(locked);
  auto locked_pieces = extract_page_text(*locked, 0);
  ASSERT_TRUE(locked_pieces.has_value());
  EXPECT_FALSE(locked_pieces->empty());
}

}  // namespace
}  // namespace tavorin::pdf
