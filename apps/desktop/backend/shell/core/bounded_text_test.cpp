/*
 * Checks that bounded_text keeps short texts whole, cuts long ones on code-point boundaries with
 * an ellipsis, and bounds a 16 MiB title.
 */
#include "core/bounded_text.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes, which is the code-point count.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(BoundedText, ShortTextsStayAndLongOnesEndInAnEllipsis) {
  EXPECT_EQ(bounded_text("", 5), "");
  EXPECT_EQ(bounded_text("abcde", 5), "abcde");
  // Six characters exceed five, so four are kept and the ellipsis is the fifth.
  EXPECT_EQ(bounded_text("abcdef", 5), "abcd…");
  EXPECT_EQ(bounded_text("ёжик", 4), "ёжик");   // 8 bytes, 4 characters
  EXPECT_EQ(bounded_text("ёжики", 4), "ёжи…");  // cut between characters, never inside one
  EXPECT_EQ(bounded_text("a😀b😀c", 4), "a😀b…");
  EXPECT_EQ(bounded_text("abc", 0), "");
}

TEST(BoundedText, AHugeTitleBecomesAFewThousandCharacters) {
  const std::string huge(16 * 1024 * 1024, 'x');
  const std::string bounded = bounded_text(huge);
  EXPECT_EQ(characters(bounded), kMaxShellTextChars);
  EXPECT_TRUE(bounded.ends_with("…"));
  std::string cyrillic;
  for (int i = 0; i < 5000; ++i) cyrillic += "щ";
  EXPECT_EQ(characters(bounded_text(cyrillic)), kMaxShellTextChars);
  // Those 8000 bytes are exactly 4000 two-byte characters, so the text stays whole.
  EXPECT_EQ(bounded_text(cyrillic.substr(0, 2 * kMaxShellTextChars)),
            cyrillic.substr(0, 2 * kMaxShellTextChars));
}

}  // namespace
}  // namespace tavorin::shell
