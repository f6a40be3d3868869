#include <gtest/gtest.h>

#include "text/unicode.h"

namespace tavorin::text {
namespace {

TEST(FoldChar, MapsOneCharacterToOneCharacter) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'},
      {U'z', U'z'},
      {U'@', U'@'},
      {U'\u00C0', U'\u00E0'},  // À
      {U'\u0416', U'\u0436'},  // Ж
      {U'\u0130', U'i'},       // İ: one character, no combining dot
      {U'\u1E9E', U'\u00DF'},  // capital sharp s
      {U'\u00DF', U'\u00DF'},  // ß has no one-character lowercase change
      {U'\u00B5', U'\u00B5'},  // below U+00C0 only A-Z change
      {U'\U00020000', U'\U00020000'},
      {U'\U00010400', U'\U00010428'},  // Deseret
  };
  for (auto [in, out] : cases) EXPECT_EQ(fold_char(in), out) << static_cast<unsigned>(in);
}

TEST(IsWordChar, LettersAndNumbersButNotPunctuation) {
  const std::pair<char32_t, bool> cases[] = {
      {U'a', true},       {U'Z', true},      {U'7', true},      {U'_', false},
      {U'.', false},      {U' ', false},     {U'\u00AA', true},                     // ª alphabetic
      {U'\u00B2', true},                                                            // ² other number
      {U'\u00B7', false}, {U'\u00C9', true}, {U'\u0436', true}, {U'\u0663', true},  // Arabic-Indic 3
      {U'\u2167', true},                      // Roman numeral eight (Nl)
      {U'\u2014', false}, {U'\u00BD', true},  // ½
  };
  for (auto [c, word] : cases) EXPECT_EQ(is_word_char(c), word) << static_cast<unsigned>(c);
}

TEST(IsBlank, OnlyWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \u0085\u00A0\u3000\t"));
  EXPECT_FALSE(is_blank(" a "));
  EXPECT_FALSE(is_blank("\u200B"));  // zero-width space is not White_Space
}

}  // namespace
}  // namespace tavorin::text
