/*
 * Checks page choice against a five-page document, the whole-document test, and range parsing,
 * each as a small table of inputs and expected results.
 */
#include "core/print_pages.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

using Pages = std::vector<std::uint32_t>;

TEST(PrintPages, TheChoiceGivesThePagesInPrintingOrder) {
  const struct Case {
    const char* what;
    PrintPageChoice choice;
    Pages pages;
  } cases[] = {
      {"every page", {}, {0, 1, 2, 3, 4}},
      {"pages 1 to 3", {{{0, 2}}}, {0, 1, 2}},
      {"ranges in the order given", {{{3, 3}, {0, 1}}}, {3, 0, 1}},
      {"a range running past the end", {{{3, 9}}}, {3, 4}},
      {"a range wholly past the end", {{{7, 9}}}, {}},
      {"odd sheets", {{}, PrintPageSet::Odd}, {0, 2, 4}},
      {"even sheets of a range", {{{1, 4}}, PrintPageSet::Even}, {2, 4}},
      {"in reverse", {{{0, 2}}, PrintPageSet::All, true}, {2, 1, 0}},
  };
  // Every case uses 5 pages, so "past the end" means index 5 and above.
  for (const Case& c : cases) EXPECT_EQ(chosen_print_pages(c.choice, 5), c.pages) << c.what;
}

TEST(PrintPages, OnlyEveryPageInOrderIsTheWholeDocument) {
  EXPECT_TRUE(is_whole_document({0, 1, 2}, 3));
  EXPECT_FALSE(is_whole_document({0, 1}, 3));
  EXPECT_FALSE(is_whole_document({0, 2, 1}, 3));
  // An empty list for a zero-page document counts as whole.
  EXPECT_TRUE(is_whole_document({}, 0));
}

TEST(PrintPages, RangesAreReadAsAPersonWritesThem) {
  EXPECT_EQ(read_page_ranges("1-3"), (std::vector<PrintPageRange>{{0, 2}}));
  EXPECT_EQ(read_page_ranges("1-3,5,7-7"), (std::vector<PrintPageRange>{{0, 2}, {4, 4}, {6, 6}}));
  // Refused in turn: empty text, page zero, a reversed range, missing ends, an empty part,
  // letters, trailing junk, int overflow.
  for (const char* text : {"", "0", "3-1", "1-", "-2", "1,,2", "a", "1-2x", "2147483648"}) {
    EXPECT_FALSE(read_page_ranges(text)) << text;
  }
}

}  // namespace
}  // namespace tavorin::shell
