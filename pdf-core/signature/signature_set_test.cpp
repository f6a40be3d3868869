/*
 * Checks how SignatureSet hands out and removes ids, using one-pixel signatures whose alpha byte
 * tags each insert so that a find can show which signature an id holds.
 */
#include "signature/signature_set.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

ExtractedSignature one_pixel(std::uint8_t alpha) { return {{16, 24, 48, alpha}, 1, 1, 1.0f}; }

TEST(SignatureSet, IdsCountUpFromZeroAndAreNotReusedAfterRemoval) {
  SignatureSet set;
  EXPECT_EQ(set.insert(one_pixel(1)), 0u);
  EXPECT_EQ(set.insert(one_pixel(2)), 1u);
  ASSERT_TRUE(set.take(0));
  EXPECT_EQ(set.insert(one_pixel(3)), 2u);
  EXPECT_EQ(set.find(0), nullptr);
  ASSERT_NE(set.find(2), nullptr);
  // Alpha 3 marks the third insert, which shows that id 2 holds it.
  EXPECT_EQ(set.find(2)->rgba[3], 3);
}

TEST(SignatureSet, RemovingAnUnknownOrRemovedIdFindsNothing) {
  SignatureSet set;
  EXPECT_FALSE(set.take(7));
  set.insert(one_pixel(1));
  EXPECT_TRUE(set.take(0));
  EXPECT_FALSE(set.take(0));
  EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace tavorin::pdf
