#include "search/page_text_cache.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

std::shared_ptr<const SearchablePage> page_of(std::size_t characters) {
  SearchablePage page;
  page.shown.assign(characters, U'a');
  return std::make_shared<const SearchablePage>(std::move(page));
}

TEST(PageTextCache, FindsWhatItKeptAtTheSameEditCount) {
  PageTextCache cache;
  const auto text = page_of(10);
  cache.keep(1, 4, 0, text);
  EXPECT_EQ(cache.find(1, 4, 0), text);
  EXPECT_EQ(cache.find(2, 4, 0), nullptr);  // another document
  EXPECT_EQ(cache.find(1, 5, 0), nullptr);  // another page
  // Edited since: out of date, and dropped.
  EXPECT_EQ(cache.find(1, 4, 1), nullptr);
  EXPECT_EQ(cache.pages(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(PageTextCache, KeepsWithinItsBudgetDroppingTheLeastRecentlyUsed) {
  const std::size_t one = page_of(1000)->bytes();
  PageTextCache cache(3 * one);
  for (std::uint32_t page = 0; page < 3; ++page) cache.keep(1, page, 0, page_of(1000));
  EXPECT_EQ(cache.bytes(), 3 * one);
  ASSERT_NE(cache.find(1, 0, 0), nullptr);  // page 0 used again: page 1 is now the oldest
  cache.keep(1, 3, 0, page_of(1000));
  EXPECT_EQ(cache.pages(), 3u);
  EXPECT_EQ(cache.find(1, 1, 0), nullptr);
  EXPECT_NE(cache.find(1, 0, 0), nullptr);
  EXPECT_NE(cache.find(1, 3, 0), nullptr);
  // Kept again, a page replaces its older text; a page larger than the budget is not kept.
  cache.keep(1, 3, 0, page_of(1000));
  EXPECT_EQ(cache.pages(), 3u);
  cache.keep(1, 9, 0, page_of(4000));
  EXPECT_EQ(cache.find(1, 9, 0), nullptr);
  EXPECT_LE(cache.bytes(), 3 * one);
}

TEST(PageTextCache, DropsEveryPageOfAClosedDocumentAndNoOther) {
  PageTextCache cache;
  cache.keep(1, 0, 0, page_of(10));
  cache.keep(1, 1, 0, page_of(10));
  cache.keep(2, 0, 0, page_of(10));
  cache.drop_document(1);
  EXPECT_EQ(cache.pages(), 1u);
  EXPECT_NE(cache.find(2, 0, 0), nullptr);
  EXPECT_EQ(cache.bytes(), page_of(10)->bytes());
}

}  // namespace
}  // namespace tavorin::pdf
