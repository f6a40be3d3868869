/*
 * Pins the built-in sample down from several sides: the kind of each page, exact content-stream
 * pieces at known positions, the piece that ends every page, where text stops on body pages,
 * identical bytes from call to call, and how the engine and the text search read the finished
 * file. Checks on single pages go through page_content and page_kind. The last two tests open the
 * bytes returned by sample_document.
 */
#include "sample/sample_document.h"

#include <gtest/gtest.h>

#include <string>

#include "sample/sample_drawing.h"
#include "search/text_search.h"
#include "testing/document_probe.h"
#include "testing/sha256.h"

namespace tavorin::pdf {
namespace {

using sample::page_content;
using sample::page_kind;
using sample::PageKind;

// Turns the file bytes into a string so they can be hashed and compared as text.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(SampleDocument, PageKindsFollowTheirOrderOfPrecedence) {
  struct Case {
    std::uint32_t page;
    PageKind kind;
  };
  // Single pages whose kind is fixed are checked one by one; the loop after them counts the Text
  // pages across all 100.
  const Case cases[] = {{1, PageKind::Title},   {2, PageKind::ChapterOpening}, {42, PageKind::ChapterOpening},
                        {77, PageKind::Table},  {70, PageKind::Table},         {11, PageKind::Figure},
                        {99, PageKind::Figure}, {5, PageKind::Checklist},      {100, PageKind::Checklist},
                        {3, PageKind::Text}};
  for (const auto& c : cases) EXPECT_EQ(page_kind(c.page), c.kind) << c.page;
  int text_pages = 0;
  for (std::uint32_t h = 1; h <= kSamplePageCount; ++h) text_pages += page_kind(h) == PageKind::Text;
  EXPECT_EQ(text_pages, 57);
}

TEST(SampleDocument, RunningHeadsAndChapterOpenings) {
  EXPECT_NE(page_content(100).find("(Batch processing) Tj"), std::string::npos);
  // Page 21 falls in chapter 1 (21 / 20), so its running head names the second title. The head's
  // top of 56 is PDF y 786.
  EXPECT_NE(page_content(21).find("/F3 9 Tf 1 0 0 1 64 786 Tm (Working with pages) Tj"), std::string::npos);
  const std::string opening = page_content(22);
  EXPECT_NE(opening.find("/F2 46 Tf 1 0 0 1 64 622 Tm (2) Tj"), std::string::npos);
  EXPECT_NE(opening.find("/F2 20 Tf 1 0 0 1 64 557 Tm (Working with pages) Tj"), std::string::npos);
  EXPECT_EQ(opening.find("Tavorin sample"), std::string::npos);  // no footer on openings
}

TEST(SampleDocument, FirstTableRowOfPageSeven) {
  const std::string page = page_content(7);
  // PDF y 665 is 177 points from the top; the first row's four cells share it at x 64, 254, 364
  // and 464.
  EXPECT_NE(page.find("0 g BT /F1 10 Tf 1 0 0 1 64 665 Tm (Beta module) Tj ET\n"), std::string::npos);
  EXPECT_NE(page.find("1 0 0 1 254 665 Tm (18) Tj"), std::string::npos);
  EXPECT_NE(page.find("1 0 0 1 364 665 Tm (47.17) Tj"), std::string::npos);
  EXPECT_NE(page.find("1 0 0 1 464 665 Tm (317.19) Tj"), std::string::npos);
}

TEST(SampleDocument, DrawingPiecesAreWrittenExactly) {
  std::string piece;
  sample::draw_text_line(piece, sample::SampleFont::Oblique, "a (b) \\c", 64, 56, 9.5f);
  // The backslash and both parentheses come back escaped, and top 56 becomes PDF y 786 (842 - 56).
  EXPECT_EQ(piece, "0 g BT /F3 9.5 Tf 1 0 0 1 64 786 Tm (a \\(b\\) \\\\c) Tj ET\n");
  piece.clear();
  sample::draw_rule(piece, 66, 0.5f);
  EXPECT_EQ(piece, "0.5 w 0.15 0.15 0.2 RG 64 776 m 531 776 l S\n");
  piece.clear();
  sample::draw_checkbox(piece, 145);
  EXPECT_EQ(piece, "0.7 w 0.3 0.3 0.35 RG 64 696 9 9 re S\n");
  piece.clear();
  sample::draw_bar(piece, 122, 57);
  EXPECT_EQ(piece, "0.55 0.55 0.80 rg 122 422 44 57 re f 0 g\n");
  piece.clear();
  sample::draw_page_badge(piece, 12);
  EXPECT_EQ(piece, "BT /F2 15 Tf 0.55 0.58 0.66 rg 1 0 0 1 507 786 Tm (12) Tj ET\n");
}

TEST(SampleDocument, EveryPageEndsWithALineFeedAndAllButTheFirstWithTheBadge) {
  for (std::uint32_t h = 1; h <= kSamplePageCount; ++h) {
    const std::string page = page_content(h);
    // Needed before back() and size() - 2 below, which both assume at least one byte.
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back(), '\n') << h;
    // The search starts before the final line feed, so it finds the line feed that ends the line
    // before. On a page with a single line, npos + 1 wraps to 0, the start of the page.
    const std::size_t last_line = page.rfind('\n', page.size() - 2) + 1;
    // Only the first 20 characters of the badge are compared, which leaves its number out.
    const bool badge = page.compare(last_line, 20, "BT /F2 15 Tf 0.55 0.") == 0;
    EXPECT_EQ(badge, h != 1) << h;
  }
}

TEST(SampleDocument, TextPagesStopAtTheFoot) {
  for (std::uint32_t h : {3u, 4u, 9u}) {
    const std::string page = page_content(h);
    // The lowest text line may sit at top 752 (PDF y 90), never below it.
    for (std::size_t at = page.find(" Tm ("); at != std::string::npos; at = page.find(" Tm (", at + 1)) {
      // The token just before " Tm (" is the y operand of the text matrix.
      const std::size_t y_start = page.rfind(' ', at - 1) + 1;
      const float y = std::stof(page.substr(y_start, at - y_start));
      EXPECT_TRUE(y >= 90 || y == 50 || y == 56) << h << ": " << y;  // 50: footer line, 56: badge
    }
  }
}

TEST(SampleDocument, IsTheSameBytesEveryTime) {
  const auto first = sample_document();
  EXPECT_EQ(first, sample_document());
  // The digest ties the bytes to one known result, so a change to the sample's content shows here.
  EXPECT_EQ(testing::sha256_hex(as_text(first)),
            "18d7598c68674e5565d997583922f044d96eb3dfc7f31ffb00a65ec2d6add640");
}

TEST(SampleDocument, OpensWithAHundredSearchableA4Pages) {
  auto document = testing::open_pdf_bytes(sample_document());
  auto summary = document_summary(*document);
  ASSERT_TRUE(summary.has_value()) << summary.error().display();
  ASSERT_EQ(summary->page_count, kSamplePageCount);
  for (const auto& page : summary->pages) {
    EXPECT_FLOAT_EQ(page.width_pt, 595);
    EXPECT_FLOAT_EQ(page.height_pt, 842);
  }
  EXPECT_NE(testing::page_text(*document, 0).find("Sample document for trying things out"),
            std::string::npos);
  // Indices passed to page_text count from zero: index 6 is page 7, the page whose content holds
  // the Beta module row.
  EXPECT_NE(testing::page_text(*document, 6).find("Summary table"), std::string::npos);
  EXPECT_NE(testing::page_text(*document, 6).find("Beta module"), std::string::npos);
  EXPECT_NE(testing::page_text(*document, 2).find("Pariatur exercitation nostrud"), std::string::npos);
  EXPECT_NE(testing::page_text(*document, 99).find("Checklist"), std::string::npos);

  // Found by the search panel's search: "Summary table" heads the 13 table pages.
  const auto tables = search_document_text(*document, "summary table", {}, 1000);
  ASSERT_EQ(tables.size(), 13u);
  // Search results count pages from zero like page_text, so 6 and 97 are pages 7 and 98.
  EXPECT_EQ(tables[0].page, 6u);
  EXPECT_EQ(tables[12].page, 97u);
}

}  // namespace
}  // namespace tavorin::pdf
