// page_text reads a page's rectangles a leading stretch at a time and files
// only the characters near them; its answer must be the one the whole page
// read at once gives, piece for piece and byte for byte.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/page_access.h"
#include "engine/handles.h"
#include "search/control_chars.h"
#include "search/page_characters.h"
#include "search/page_rects.h"
#include "search/page_text.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {
namespace {

// Real documents whose every page both tests below compare.
constexpr const char* kRealDocuments[] = {"gnuplot-manual-pages.pdf", "gnuplot-page41.pdf",
                                          "pdflatex-two-columns.pdf", "habibi-rotated.pdf",
                                          "matplotlib-type3.pdf",     "lmodern-glyph-table.pdf",
                                          "libreoffice-tagged.pdf",   "pdflatex-4-pages.pdf"};

// The whole page's rectangles, counted over all its characters at once.
std::vector<PdfRect> whole_page_rects(const PdfiumApi& api, FPDF_TEXTPAGE text_page) {
  std::vector<PdfRect> rects;
  // One count over all of the page's characters, the reference the stretched counting in PageRects
  // must equal.
  const int count = api.FPDFText_CountRects(text_page, 0, api.FPDFText_CountChars(text_page));
  for (int r = 0; r < count; ++r) {
    double l = 0, t = 0, rt = 0, b = 0;
    // Stops at the first rectangle the engine cannot answer, where PageRects::at also answers
    // nothing.
    if (!api.FPDFText_GetRect(text_page, r, &l, &t, &rt, &b)) break;
    rects.push_back(rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(rt),
                                 static_cast<float>(t)));
  }
  return rects;
}

// The pieces as read with every character filed and every rectangle counted.
std::vector<TextPiece> whole_page_pieces(const OwnedDocument& owned, std::uint32_t index) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, index);
  if (!page) return {};
  TextPagePtr text_page = load_text_page(api, page->get());
  if (!text_page) return {};
  const PageOrigin origin = page_origin(api, page->get());
  // read files every character's box up front, unlike extract_page_text, which reads codes only
  // and files boxes batch by batch; the two must still agree.
  const PageCharacters characters = PageCharacters::read(api, text_page.get());
  std::vector<TextPiece> pieces;
  std::vector<TextUnit> units;
  for (const PdfRect& rect : whole_page_rects(api, text_page.get())) {
    if (pieces.size() >= kMaxTextPieces) break;
    if (!characters.text_in_rect(rect, units) || units.empty()) continue;
    std::u32string code_points;
    std::vector<int> indices;
    for (const TextUnit& unit : units) {
      code_points.push_back(unit.code);
      indices.push_back(unit.char_index);
    }
    // Normalises every text, whereas extract_page_text does so only when a control character is
    // present, so equal results also show that skipping it changes no text without one.
    code_points = normalize_control_chars(api, text_page.get(), code_points, indices);
    std::string text = text::encode_utf8(code_points);
    if (text::is_blank(text)) continue;
    // Each character the rectangle takes spans the engine's own box of it.
    std::vector<std::optional<GlyphSpan>> glyphs;
    for (const TextUnit& unit : units) {
      double l = 0, r = 0, b = 0, t = 0;
      // Each taken character's span comes straight from the engine's own character box, checking
      // the boxes PageCharacters files; min and max put reversed edges in order.
      if (unit.box && api.FPDFText_GetCharBox(text_page.get(), unit.char_index, &l, &r, &b, &t)) {
        glyphs.push_back(GlyphSpan{static_cast<float>(std::min(l, r)) - origin.x,
                                   static_cast<float>(std::max(l, r)) - origin.x});
      } else {
        glyphs.push_back(std::nullopt);
      }
    }
    // Built exactly as extract_page_text builds a piece, so the defaulted == compares like with
    // like.
    pieces.push_back(TextPiece{std::move(text), rect.left - origin.x, rect.bottom - origin.y,
                               rect.right - rect.left, rect.top - rect.bottom, std::move(glyphs)});
  }
  return pieces;
}

TEST(PageRects, StretchesGiveTheWholePagesRectanglesOnRealDocuments) {
  std::size_t compared = 0;
  for (const char* name : kRealDocuments) {
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document) << name;
    PdfiumLock lock;
    const LoadedDocument& loaded = document->loaded();
    const PdfiumApi& api = loaded.api();
    for (std::uint32_t p = 0; p < page_count(lock, loaded); ++p) {
      auto page = open_page(lock, loaded, p);
      ASSERT_TRUE(page.has_value());
      TextPagePtr text_page = load_text_page(api, page->get());
      ASSERT_TRUE(text_page);
      const int chars = api.FPDFText_CountChars(text_page.get());
      // First stretches of 1 and 7 force many doublings, leaving a stretch that ends short of the
      // page on almost every page; 8192 is the default extract_page_text uses.
      for (int first_stretch : {1, 7, 100, 8192}) {
        PageRects rects(api, text_page.get(), chars, first_stretch);
        std::vector<PdfRect> read;
        // Reads until at() answers nothing, so each doubling and the end of the page are both
        // exercised.
        for (int r = 0;; ++r) {
          const std::optional<PdfRect> rect = rects.at(r);
          if (!rect) break;
          read.push_back(*rect);
        }
        EXPECT_EQ(read, whole_page_rects(api, text_page.get()))
            << name << " page " << p << " first stretch " << first_stretch;
        compared += read.size();
      }
    }
  }
  // A floor on rectangles compared, so the test cannot pass by comparing almost none.
  EXPECT_GT(compared, 2000u);
}

TEST(PageText, PiecesAreTheWholePageReadingsOnRealDocuments) {
  std::size_t pieces_compared = 0;
  for (const char* name : kRealDocuments) {
    auto document = testing::open_fixture(name);
    ASSERT_TRUE(document) << name;
    const std::uint32_t pages = [&] {
      PdfiumLock lock;
      return page_count(lock, document->loaded());
    }();
    for (std::uint32_t p = 0; p < pages; ++p) {
      auto pieces = extract_page_text(*document, p);
      ASSERT_TRUE(pieces.has_value()) << name << " page " << p;
      // TextPiece's defaulted == compares text bytes, rectangle and every glyph span.
      EXPECT_EQ(*pieces, whole_page_pieces(*document, p)) << name << " page " << p;
      pieces_compared += pieces->size();
    }
  }
  EXPECT_GT(pieces_compared, 1000u);
}

// More rectangles than pieces answered, blank ones among the first
// thousands (so further batches are read), lines reaching into each other
// and words on lines far down the page that overlap the first rectangles.
TEST(PageText, PiecesAreTheWholePageReadingsOnADensePage) {
  testing::BuiltPage page;
  page.media_box = "0 0 1200 3000";
  for (int i = 0; i < 9000; ++i) {
    const float x = 10 + static_cast<float>(i % 60) * 19, y = 2980 - static_cast<float>(i / 60) * 9;
    const std::string word = i % 3 == 0 ? "   " : (i % 7 == 0 ? "fi ne" : "word");
    page.content += fmt::format("BT /F1 {} Tf {} {} Td ({}) Tj ET\n", 8 + i % 5, x, y, word);
    // After words 999, 1999 and so on (nine times), a 40-point line is drawn at y 2900, over the
    // top lines the first rectangles cover.
    if (i % 1000 == 999) page.content += "BT /F1 40 Tf 20 2900 Td (OVER THE TOP LINES) Tj ET\n";
  }
  testing::PdfBuilder pdf;
  const auto tree = testing::add_page_tree(pdf, {page});
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);
  auto pieces = extract_page_text(*document, 0);
  ASSERT_TRUE(pieces.has_value());
  // The page is expected to reach the cap, so later batches must be read to fill it.
  EXPECT_EQ(pieces->size(), kMaxTextPieces);
  EXPECT_EQ(*pieces, whole_page_pieces(*document, 0));
}

}  // namespace
}  // namespace tavorin::pdf
