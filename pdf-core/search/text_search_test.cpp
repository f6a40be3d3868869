#include "search/text_search.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/page_access.h"
#include "engine/handles.h"
#include "live_edits/live_edit.h"
#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::BuiltPage;

std::string line(float x, float y, std::string_view text, std::string_view font = "F1") {
  return fmt::format("BT /{} 12 Tf {} {} Td ({}) Tj ET\n", font, x, y, testing::pdf_literal(text));
}

// A document whose pages each hold the given lines of text (at 72, 700 and
// downwards). Font F2 shows 'X' and 'x' as Cyrillic Ж and ж.
std::unique_ptr<OwnedDocument> text_document(const std::vector<std::vector<std::string>>& pages,
                                             std::string_view font = "F1") {
  testing::PdfBuilder pdf;
  std::vector<BuiltPage> built;
  for (const auto& lines : pages) {
    BuiltPage page;
    for (std::size_t i = 0; i < lines.size(); ++i) page.content += line(72, 700 - 14 * i, lines[i], font);
    built.push_back(page);
  }
  const auto tree =
      testing::add_page_tree(pdf, built, "", testing::to_unicode_cmap({{'X', 0x416}, {'x', 0x436}}));
  return testing::open_built_pdf(pdf.finish(tree.catalog));
}

std::size_t count_hits(const std::string& text, std::string_view query, SearchOptions options,
                       std::string_view font = "F1") {
  auto document = text_document({{text}}, font);
  return document ? search_document_text(*document, query, options, 1000).size() : 999;
}

TEST(SearchText, CaseAndWholeWordRules) {
  struct Case {
    std::string text;
    std::string query;
    bool match_case;
    bool whole_word;
    std::size_t hits;
  };
  const Case cases[] = {
      {"a cat.", "cat", false, true, 1},
      {"(cat)", "cat", false, true, 1},
      {"cat_x", "cat", false, true, 1},
      {"cats", "cat", false, true, 0},
      {"tomcat", "cat", false, true, 0},
      {"cat2", "cat", false, true, 0},
      {"\xC9"
       "cat\xC9",
       "cat", false, true, 0},  // ÉcatÉ in WinAnsi
      {"tomcat cats", "cat", false, false, 2},
      {"cat", "Cat", true, false, 0},
      {"Cat", "Cat", true, false, 1},
      {"CAT cat", "cat", false, false, 2},
      {"stra\xDF"
       "e",
       "STRASSE", false, false, 0},  // straße: no multi-character folding
      {"stra\xDF"
       "e",
       "STRAßE", false, false, 1},
      {"Limit", "lİmit", false, false, 1},  // İ folds to i
      {"aaaa", "aa", false, false, 2},
      {"concat cat", " cat", false, false, 1},  // the leading space belongs to the query
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_hits(c.text, c.query, {c.match_case, c.whole_word}), c.hits)
        << c.text << " / " << c.query << " case " << c.match_case << " word " << c.whole_word;
  }
  EXPECT_EQ(count_hits("x", "Ж", {}, "F2"), 1u);
  EXPECT_EQ(count_hits("x", "Ж", {true, false}, "F2"), 0u);
}

TEST(SearchText, BlankQueriesAndLimits) {
  auto document = text_document({{"one cat"}, {"two cats", "cat"}, {"no match"}, {"cat"}});
  ASSERT_TRUE(document);
  EXPECT_TRUE(search_document_text(*document, "", {}, 10).empty());
  EXPECT_TRUE(search_document_text(*document, " \t\u3000", {}, 10).empty());
  EXPECT_TRUE(search_document_text(*document, "cat", {}, 0).empty());
  const auto first = search_document_text(*document, "cat", {}, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].page, 0u);
  const auto all = search_document_text(*document, "cat", {}, 100);
  std::vector<std::uint32_t> pages;
  for (const SearchHit& hit : all) pages.push_back(hit.page);
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{0, 1, 1, 3}));
  EXPECT_EQ(search_document_text(*document, "cat", {}, 3).size(), 3u);
}

TEST(SearchText, HitRectanglesCoverTheMatchedCharacters) {
  testing::PdfBuilder pdf;
  BuiltPage plain;
  plain.extra = "/CropBox [0 36 612 792]";
  plain.content = line(72, 700, "find the needle here");
  // A landscape page: its displayed size is 792 x 612, yet the text sits at
  // y = 700 of the unrotated page.
  BuiltPage turned = plain;
  turned.extra = "/Rotate 90";
  BuiltPage upside = plain;
  upside.extra = "/Rotate 270 /CropBox [10 20 612 792]";
  const auto tree = testing::add_page_tree(pdf, {plain, turned, upside});
  auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
  ASSERT_TRUE(document);

  const auto hits = search_document_text(*document, "needle", {}, 10);
  ASSERT_EQ(hits.size(), 3u);
  const float origin_y[] = {36, 0, 20};
  const float origin_x[] = {0, 0, 10};
  PdfiumLock lock;
  const PdfiumApi& api = document->loaded().api();
  for (std::uint32_t p = 0; p < 3; ++p) {
    const SearchHit& hit = hits[p];
    EXPECT_EQ(hit.page, p);
    EXPECT_EQ(hit.context, "find the needle here");
    // The union of the characters' own boxes, from the engine.
    auto page = open_page(lock, document->loaded(), p);
    ASSERT_TRUE(page.has_value());
    TextPagePtr text_page = load_text_page(api, page->get());
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (int i = 9; i < 15; ++i) {
      double l, r, b, t;
      ASSERT_TRUE(api.FPDFText_GetCharBox(text_page.get(), i, &l, &r, &b, &t));
      left = std::min(left, l), right = std::max(right, r), bottom = std::min(bottom, b),
      top = std::max(top, t);
    }
    EXPECT_NEAR(hit.x, left - origin_x[p], 0.01) << p;
    EXPECT_NEAR(hit.y, bottom - origin_y[p], 0.01) << p;
    EXPECT_NEAR(hit.x + hit.width, right - origin_x[p], 0.01) << p;
    EXPECT_NEAR(hit.y + hit.height, top - origin_y[p], 0.01) << p;
  }
}

TEST(SearchText, AHitOverTwoLinesIsOneRectangleAroundBoth) {
  auto document = text_document({{"the end of a foo", "bar starts here"}});
  ASSERT_TRUE(document);
  // The line break reads as two spaces.
  EXPECT_TRUE(search_document_text(*document, "foo bar", {}, 10).empty());
  const auto hits = search_document_text(*document, "foo  bar", {}, 10);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_LT(hits[0].y, 690.0f);                   // reaches down into the second line
  EXPECT_GT(hits[0].y + hits[0].height, 705.0f);  // and up into the first
  EXPECT_EQ(hits[0].context, "the end of a foo bar starts here");
}

// Text moved far off the page (a hidden object, a retyped line's hidden
// twin) is not what the page shows: only characters on the visible page count.
TEST(SearchText, TextOffThePageIsNotFound) {
  for (const char* rotate : {"", "/Rotate 90"}) {
    testing::PdfBuilder pdf;
    BuiltPage page;
    page.extra = rotate;
    page.content =
        line(72, 700, "find the needle") + line(72, 100700, "hidden needle twin") + line(72, 650, "end");
    const auto tree = testing::add_page_tree(pdf, {page});
    auto document = testing::open_built_pdf(pdf.finish(tree.catalog));
    ASSERT_TRUE(document);
    const auto hits = search_document_text(*document, "needle", {}, 10);
    ASSERT_EQ(hits.size(), 1u) << rotate;
    EXPECT_LT(hits[0].y, 800.0f);
    EXPECT_EQ(hits[0].context.find("twin"), std::string::npos) << hits[0].context;
    EXPECT_TRUE(search_document_text(*document, "twin", {}, 10).empty()) << rotate;
  }
  // Hidden by the live edit, found again once shown.
  auto document = text_document({{"find the needle"}});
  ASSERT_TRUE(document);
  ASSERT_TRUE(edit_page_object(*document, 0, 0, SetHiddenOp{true}));
  EXPECT_TRUE(search_document_text(*document, "needle", {}, 10).empty());
  ASSERT_TRUE(edit_page_object(*document, 0, 0, SetHiddenOp{false}));
  EXPECT_EQ(search_document_text(*document, "needle", {}, 10).size(), 1u);
}

// The engine marks a hyphen that breaks a word at the end of a line; the
// word is found whole across it, its rectangle reaching over both lines.
TEST(SearchText, AWordBrokenAtALineEndIsFoundWhole) {
  auto document = text_document({{"das ist zusammen-", "hangend und taki-", "ng too"}});
  ASSERT_TRUE(document);
  const auto hits = search_document_text(*document, "zusammenhangend", {false, true}, 10);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_LT(hits[0].y, 690.0f);
  EXPECT_GT(hits[0].y + hits[0].height, 705.0f);
  EXPECT_NE(hits[0].context.find("zusammen-hangend"), std::string::npos) << hits[0].context;
  EXPECT_EQ(search_document_text(*document, "taking", {}, 10).size(), 1u);
  EXPECT_EQ(search_document_text(*document, "zusammen", {false, true}, 10).size(), 0u)
      << "not a word of its own";
}

TEST(SearchText, RotatedRealDocumentIsSearchable) {
  auto document = testing::open_fixture("pdflatex-4-pages.pdf");
  ASSERT_TRUE(document);
  const auto hits = search_document_text(*document, "the", {false, true}, 1000);
  EXPECT_GT(hits.size(), 10u);
  auto rotated = testing::open_fixture("habibi-rotated.pdf");
  ASSERT_TRUE(rotated);
  const auto habibi = search_document_text(*rotated, "habibi", {}, 100);
  std::vector<std::uint32_t> pages;
  for (const SearchHit& hit : habibi) pages.push_back(hit.page);
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// Hits answered from kept pages are the hits the engine's pages give.
// A word Chromium prints letter-spaced ("T a l b a h n", every glyph its own
// text object) is found whole and as drawn, once, in a box around all its
// letters; words that only lie side by side are not run together.
TEST(SearchText, ALetterSpacedWordIsFoundWhole) {
  auto document = testing::open_fixture("chromium-letter-spaced.pdf");
  ASSERT_TRUE(document);
  const auto whole = search_document_text(*document, "Talbahn", {}, 100);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NE(whole[0].context.find("ran through the T a l b a h n for a while."), std::string::npos)
      << whole[0].context;
  const auto spaced = search_document_text(*document, "t a l b a h n", {}, 100);
  ASSERT_EQ(spaced.size(), 1u);
  EXPECT_EQ(spaced[0], whole[0]);
  EXPECT_GT(whole[0].width, 4 * whole[0].height);
  EXPECT_EQ(search_document_text(*document, "Talbahn", {.match_case = true, .whole_word = true}, 100).size(),
            1u);
  EXPECT_EQ(search_document_text(*document, "lba", {.match_case = false, .whole_word = true}, 100).size(),
            0u);
  for (const char* run_together : {"thetalbahn", "talbahnfor", "ranthrough", "betterthan"}) {
    EXPECT_TRUE(search_document_text(*document, run_together, {}, 100).empty()) << run_together;
  }
}

TEST(SearchText, KeptPagesAnswerWhatTheEnginesPagesAnswer) {
  auto document = testing::open_fixture("pdflatex-4-pages.pdf");
  ASSERT_TRUE(document);
  PageTextCache cache;
  const KeptPageTexts kept{cache, 1};
  for (const char* query : {"the", "a", "tion", "in the", "1", "Huardest"}) {
    for (const SearchOptions options : {SearchOptions{}, SearchOptions{true, true}}) {
      const auto fresh = search_document_text(*document, query, options, 1000);
      EXPECT_EQ(search_document_text(*document, query, options, 1000, &kept), fresh) << query;
      EXPECT_EQ(search_document_text(*document, query, options, 1000, &kept), fresh) << query;
    }
  }
}

// A repeat search answers from the pages kept by the first; a live edit of a
// page makes its kept text out of date, and closing drops a document's pages.
TEST(SearchText, KeptPagesAnswerRepeatSearchesUntilAnEditOrTheClose) {
  auto document = text_document({{"find the needle"}, {"another needle", "and a thread"}});
  ASSERT_TRUE(document);
  PageTextCache cache;
  const KeptPageTexts kept{cache, 7};
  EXPECT_EQ(search_document_text(*document, "needle", {}, 10, &kept).size(), 2u);
  EXPECT_EQ(cache.pages(), 2u);
  const std::size_t bytes = cache.bytes();
  EXPECT_GT(bytes, 0u);
  // Case, whole words and other queries from the kept pages.
  EXPECT_EQ(search_document_text(*document, "THREAD", {}, 10, &kept).size(), 1u);
  EXPECT_TRUE(search_document_text(*document, "THREAD", {true, false}, 10, &kept).empty());
  EXPECT_EQ(search_document_text(*document, "Needle", {false, true}, 10, &kept).size(), 2u);
  EXPECT_EQ(cache.bytes(), bytes);
  // Hidden by a live edit: the page is read again, and the text is gone from it.
  ASSERT_TRUE(edit_page_object(*document, 0, 0, SetHiddenOp{true}));
  const auto hits = search_document_text(*document, "needle", {}, 10, &kept);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].page, 1u);
  cache.drop_document(7);
  EXPECT_EQ(cache.pages(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(HitContext, EllipsesMarkCutEndsAndWhiteSpaceCollapses) {
  const std::u32string text =
      U"0123456789012345678901234567890123456789012345 target   and\r\n  the rest of it goes on";
  struct Case {
    std::size_t start, length;
    std::string expected;
  };
  const Case cases[] = {
      {0, 4, "01234567890123456789012345678901234567890123…"},
      {40, 6, "0123456789012345678901234567890123456789012345 target and the rest of it goes on"},
      {41, 5, "…123456789012345678901234567890123456789012345 target and the rest of it goes on"},
      {47, 6, "…789012345678901234567890123456789012345 target and the rest of it goes on"},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_context(text, c.start, c.length), c.expected) << c.start;
  EXPECT_EQ(hit_context(U"foo   bar", 0, 3), "foo bar");
  // The window starts at a space right after the cut.
  const std::u32string spaced = U"ab cd" + std::u32string(37, U'z') + U"HIT";
  EXPECT_EQ(hit_context(spaced, 42, 3), "… cd" + std::string(37, 'z') + "HIT");
}

}  // namespace
}  // namespace tavorin::pdf
