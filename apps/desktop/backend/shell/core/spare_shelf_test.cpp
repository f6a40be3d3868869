/*
 * Tests SpareShelf with move-only spares. A spare is handed out only for an exact owner and size
 * match, and only once. Asking for one owner drops every other owner's spares, and a full shelf
 * pushes out its oldest entry.
 */
#include "core/spare_shelf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavorin::shell {
namespace {

// Spares that cannot be copied, as the helper's buffer references.
using Spare = std::unique_ptr<std::string>;
Spare spare(const char* name) { return std::make_unique<std::string>(name); }

// Only the addresses of these two ints act as owners; their values are never read.
int kPage = 0;
int kOtherPage = 1;

TEST(SpareShelf, HandsOutOnlyASpareOfTheSizeAndOwnerAsked) {
  SpareShelf<Spare> shelf(2);
  shelf.put(&kPage, 100, spare("small"));
  shelf.put(&kPage, 600, spare("picture"));
  // take matches the size exactly, so a 600-byte spare is not handed out for 300.
  EXPECT_FALSE(shelf.take(&kPage, 300));
  auto taken = shelf.take(&kPage, 600);
  ASSERT_TRUE(taken);
  EXPECT_EQ(**taken, "picture");
  EXPECT_FALSE(shelf.take(&kPage, 600)) << "a spare is handed out once";
  EXPECT_EQ(shelf.size(), 1u);
}

TEST(SpareShelf, DropsTheSparesOfAnotherOwnerWhenAsked) {
  SpareShelf<Spare> shelf(2);
  shelf.put(&kOtherPage, 600, spare("old page"));
  EXPECT_FALSE(shelf.take(&kPage, 600));
  EXPECT_EQ(shelf.size(), 0u);
}

TEST(SpareShelf, KeepsItsCapacityPushingOutTheOldest) {
  SpareShelf<Spare> shelf(2);
  EXPECT_TRUE(shelf.wants(&kPage, 600));
  shelf.put(&kPage, 600, spare("first"));
  EXPECT_TRUE(shelf.wants(&kPage, 600));
  shelf.put(&kPage, 600, spare("second"));
  EXPECT_FALSE(shelf.wants(&kPage, 600));
  EXPECT_TRUE(shelf.wants(&kPage, 800)) << "a new size is wanted even when full";
  shelf.put(&kPage, 800, spare("zoomed"));
  EXPECT_EQ(shelf.size(), 2u);
  // Putting the 800 spare on a full shelf of two pushed out the oldest entry, "first", so the 600
  // left is "second".
  EXPECT_EQ(**shelf.take(&kPage, 600), "second");
  EXPECT_FALSE(shelf.take(&kPage, 600));
  EXPECT_EQ(**shelf.take(&kPage, 800), "zoomed");
}

TEST(SpareShelf, WithoutCapacityKeepsNothing) {
  SpareShelf<Spare> shelf(0);
  EXPECT_FALSE(shelf.wants(&kPage, 600));
  shelf.put(&kPage, 600, spare("any"));
  EXPECT_EQ(shelf.size(), 0u);
}

}  // namespace
}  // namespace tavorin::shell
