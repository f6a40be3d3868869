/*
 * Checks that without_subset_tag drops a leading tag of exactly six capital letters and a plus
 * sign only when a name follows it, and leaves every other name, the empty one included, as it is.
 */
#include "objects/text_objects.h"

#include <gtest/gtest.h>

namespace tavorin::pdf {
namespace {

TEST(WithoutSubsetTag, RemovesOnlyASixCapitalTag) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"ABCDEF+Helvetica", "Helvetica"},
      {"ABCDEF+", "ABCDEF+"},            // exactly seven bytes
      {"ABCDEF+A", "A"},
      {"abcdef+Helvetica", "abcdef+Helvetica"},
      {"AbCDEF+Arial", "AbCDEF+Arial"},
      {"ABCDE+Arial", "ABCDE+Arial"},
      {"ABCDEFG+Arial", "ABCDEFG+Arial"},
      {"Helvetica", "Helvetica"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(without_subset_tag(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace tavorin::pdf
