/*
 * Tests read_document_outline against real documents and hand-built outlines: destinations, blank
 * titles, depth and size limits, and trees that loop back or share children. outline_document
 * builds a three-page file and lets each test write its own items; item formats one item
 * dictionary.
 */
#include "navigation/outline.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/open_documents.h"
#include "testing/pdf_builder.h"

namespace tavorin::pdf {
namespace {

using testing::PdfBuilder;

// A document of three pages whose outline items are written by `items`,
// given the builder, the outline root's number and the page objects.
template <typename Items>
std::unique_ptr<OwnedDocument> outline_document(Items&& items) {
  PdfBuilder pdf;
  // The root's number is reserved first so the catalog and each item's /Parent can name it. Its
  // dictionary is filled in only after items returns the first and last top-level numbers.
  const int outlines = pdf.reserve();
  const auto tree = testing::add_page_tree(pdf, {{}, {}, {}}, fmt::format("/Outlines {} 0 R", outlines));
  const auto [first, last] = items(pdf, outlines, tree.page_numbers);
  pdf.set(outlines, fmt::format("<< /Type /Outlines /First {} 0 R /Last {} 0 R >>", first, last));
  return testing::open_built_pdf(pdf.finish(tree.catalog));
}

std::string item(std::string_view title, std::string_view extra) {
  return fmt::format("<< /Title ({}) {} >>", title, extra);
}

TEST(DocumentOutline, RealDocumentListsItsBookmarksInOrder) {
  auto document = testing::open_fixture("pdflatex-outline.pdf");
  ASSERT_TRUE(document);
  const auto outline = read_document_outline(*document);
  ASSERT_FALSE(outline.empty());
  EXPECT_EQ(outline.front().depth, 0u);
  for (const OutlineEntry& entry : outline) {
    EXPECT_FALSE(entry.title.empty());
    // Each entry must resolve to a page below 4; a failure prints the entry's title.
    ASSERT_TRUE(entry.page.has_value()) << entry.title;
    EXPECT_LT(*entry.page, 4u);
  }
}

TEST(DocumentOutline, DestinationsActionsAndBlankTitles) {
  auto document = outline_document([](PdfBuilder& pdf, int root, const std::vector<int>& pages) {
    const int a = pdf.reserve(), b = pdf.reserve(), child = pdf.reserve(), c = pdf.reserve();
    pdf.set(a, item(" Intro ", fmt::format("/Parent {} 0 R /Next {} 0 R /Dest [{} 0 R /XYZ 0 792 0]", root, b,
                                           pages[2])));
    // A blank title adds nothing, but its child is listed one level down.
    pdf.set(b, item("   ", fmt::format("/Parent {} 0 R /Prev {} 0 R /Next {} 0 R /First {} 0 R /Last {} 0 R",
                                       root, a, c, child, child)));
    pdf.set(child, item("Inside", fmt::format("/Parent {} 0 R /Dest [{} 0 R /Fit]", b, pages[0])));
    pdf.set(c,
            item("Web", fmt::format("/Parent {} 0 R /Prev {} 0 R /A << /S /URI /URI (https://example.org) >>",
                                    root, b)));
    return std::pair{a, c};
  });
  ASSERT_TRUE(document);
  // Intro keeps its spaces. The blank-titled b leaves no entry, yet its child appears at depth 1.
  // Web has only a URI action and no /Dest, so it gets no page.
  const std::vector<OutlineEntry> expected = {
      {" Intro ", 2u, 0}, {"Inside", 0u, 1}, {"Web", std::nullopt, 0}};
  EXPECT_EQ(read_document_outline(*document), expected);
}

TEST(DocumentOutline, DeepTreesStopAtSixteenLevels) {
  auto document = outline_document([](PdfBuilder& pdf, int root, const std::vector<int>&) {
    std::vector<int> numbers;
    for (int i = 0; i < 20; ++i) numbers.push_back(pdf.reserve());
    // Each level i names level i+1 as its only child, so Level 19 would sit at depth 19.
    for (int i = 0; i < 20; ++i) {
      const int parent = i == 0 ? root : numbers[i - 1];
      const std::string child = i + 1 < 20 ? fmt::format("/First {0} 0 R /Last {0} 0 R", numbers[i + 1]) : "";
      pdf.set(numbers[i], item(fmt::format("Level {}", i), fmt::format("/Parent {} 0 R {}", parent, child)));
    }
    return std::pair{numbers[0], numbers[0]};
  });
  ASSERT_TRUE(document);
  const auto outline = read_document_outline(*document);
  // Depths 0 to 15 are visited and depth 16 is refused, so Level 16 to Level 19 never appear.
  ASSERT_EQ(outline.size(), 16u);
  EXPECT_EQ(outline.back().title, "Level 15");
  EXPECT_EQ(outline.back().depth, 15u);
}

TEST(DocumentOutline, LoopsEndAndEveryBookmarkIsListedOnce) {
  auto document = outline_document([](PdfBuilder& pdf, int root, const std::vector<int>&) {
    const int a = pdf.reserve(), b = pdf.reserve(), c = pdf.reserve();
    // The chain a -> b -> c leads back to a, and b claims a as its child.
    pdf.set(a, item("A", fmt::format("/Parent {} 0 R /Next {} 0 R", root, b)));
    pdf.set(b,
            item("B", fmt::format("/Parent {} 0 R /Next {} 0 R /First {} 0 R /Last {} 0 R", root, c, a, a)));
    pdf.set(c, item("C", fmt::format("/Parent {} 0 R /Next {} 0 R", root, a)));
    return std::pair{a, c};
  });
  ASSERT_TRUE(document);
  // A, B and C are each visited once at depth 0. B's first child, A, is already seen, so B lists
  // no children, and C's /Next back to A ends the top-level chain.
  const std::vector<OutlineEntry> expected = {
      {"A", std::nullopt, 0}, {"B", std::nullopt, 0}, {"C", std::nullopt, 0}};
  EXPECT_EQ(read_document_outline(*document), expected);
}

TEST(DocumentOutline, BlankBookmarksThatAllShareOneChildChainStayCheap) {
  // Ten blank bookmarks, each naming the chain of all ten as its children:
  // walked naively this is ten to the sixteenth visits.
  auto document = outline_document([](PdfBuilder& pdf, int root, const std::vector<int>&) {
    std::vector<int> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(pdf.reserve());
    for (int i = 0; i < 10; ++i) {
      const std::string next = i + 1 < 10 ? fmt::format("/Next {} 0 R", chain[i + 1]) : "";
      pdf.set(chain[i], item(" ", fmt::format("/Parent {} 0 R {} /First {} 0 R /Last {} 0 R", root, next,
                                              chain.front(), chain.back())));
    }
    return std::pair{chain.front(), chain.back()};
  });
  ASSERT_TRUE(document);
  // Each of the ten is visited once at the top level. Inside each, the first child, chain[0], is
  // already seen, so that inner walk ends at once, and blank titles add no entries.
  EXPECT_TRUE(read_document_outline(*document).empty());
}

TEST(DocumentOutline, HugeOutlinesAreCut) {
  struct Case {
    int bookmarks;
    std::string title;
    std::size_t expected;
  };
  // 6000 titled bookmarks: the first 5000. 60,000 blank ones before a titled
  // one: the walk gives up before reaching it.
  for (const Case& c : {Case{6000, "Chapter", kMaxOutlineEntries}, Case{60000, " ", 0}}) {
    auto document = outline_document([&](PdfBuilder& pdf, int root, const std::vector<int>&) {
      const int first = pdf.reserve();
      // This relies on reserve giving consecutive numbers, so bookmark i is object first + i.
      for (int i = 1; i < c.bookmarks; ++i) pdf.reserve();  // numbers first .. first + count - 1
      for (int i = 0; i < c.bookmarks; ++i) {
        // Only the final bookmark is titled Last. In the blank case it sits at position 59999,
        // past the 50000-visit cap.
        const std::string title = i + 1 == c.bookmarks ? "Last" : c.title;
        const std::string next = i + 1 < c.bookmarks ? fmt::format("/Next {} 0 R", first + i + 1) : "";
        pdf.set(first + i, item(title, fmt::format("/Parent {} 0 R {}", root, next)));
      }
      return std::pair{first, first + c.bookmarks - 1};
    });
    ASSERT_TRUE(document);
    // The first case stops once 5000 entries exist. The second reaches the visit cap after 50000
    // blank bookmarks, long before Last.
    EXPECT_EQ(read_document_outline(*document).size(), c.expected) << c.bookmarks;
  }
}

TEST(DocumentOutline, DocumentsWithoutBookmarksHaveAnEmptyOutline) {
  auto document = testing::open_fixture("minimal-document.pdf");
  ASSERT_TRUE(document);
  // A document without bookmarks gives an empty list; the function has no error path.
  EXPECT_TRUE(read_document_outline(*document).empty());
}

}  // namespace
}  // namespace tavorin::pdf
