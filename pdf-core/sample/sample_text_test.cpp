/*
 * Pins the filler generator to known output and checks wrap_words and replace_char on edge cases:
 * empty and all-space input, a line exactly the width, mixed white space and an over-long word.
 */
#include "sample/sample_text.h"

#include <gtest/gtest.h>

namespace tavorin::pdf::sample {
namespace {

std::size_t count_of(const std::string& text, std::string_view piece) {
  std::size_t n = 0;
  // Moving on one character at a time also counts overlapping occurrences.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(FillerParagraph, PageThreeOpensWithTheKnownWords) {
  const std::string paragraph = filler_paragraph(3, 0);
  EXPECT_EQ(count_of(paragraph, ". "), 6u);  // c = 23774, 23774 mod 4 = 2
  const auto lines = wrap_words(paragraph, 82);
  ASSERT_FALSE(lines.empty());
  // Periods stay attached to their words, since wrapping splits only at white space; this line is
  // 79 characters, within 82.
  EXPECT_EQ(lines[0], "Pariatur exercitation nostrud sed elit duis nulla esse reprehenderit labore. Ut");
}

TEST(FillerParagraph, IsTheSameEveryTimeAndEndsWithASpace) {
  EXPECT_EQ(filler_paragraph(42, 1), filler_paragraph(42, 1));
  EXPECT_NE(filler_paragraph(42, 1), filler_paragraph(42, 2));
  const std::string paragraph = filler_paragraph(17, 3);
  // Every sentence closes with ". ", so the paragraph ends in a space.
  EXPECT_EQ(paragraph.substr(paragraph.size() - 2), ". ");
}

TEST(WrapWords, BreaksAtWhiteSpaceKeepingEachLineWithinTheWidth) {
  struct Case {
    std::string_view text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"   \n\t ", 10, {}},
      {"one two three", 7, {"one two", "three"}},
      {"one two", 7, {"one two"}},                     // exactly the width fits
      {"one  two\nthree", 80, {"one two three"}},      // any white space separates
      {"extraordinary a", 5, {"extraordinary", "a"}},  // a long word takes a line of its own
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text;
}

TEST(ReplaceChar, ReplacesEveryOccurrence) {
  EXPECT_EQ(replace_char("a(b)(c", '(', "\\("), "a\\(b)\\(c");
  EXPECT_EQ(replace_char("", '(', "x"), "");
}

}  // namespace
}  // namespace tavorin::pdf::sample
