/*
 * Tests the text-field answer layout against a real outline font found on the machine: line
 * breaking, the automatic font size and the operators of the appearance stream. It also tests the
 * reading of default-appearance strings. SetUp loads the first candidate font that loads and
 * registers it as face 0 with the resource name "F". Every helper sets the whole answer in that
 * face, so the expected widths and glyph numbers come from the same font the code under test
 * measures.
 */
#include "forms/answer_layout.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "forms/saved_field_look.h"
#include "platform/platform_values.h"
#include "text/code_points.h"

namespace tavorin::pdf {
namespace {

using Lines = std::vector<std::pair<std::size_t, std::size_t>>;

class AnswerLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& path : platform::outline_text_font_candidates()) {
      if (auto loaded = OutlineFont::load(path)) {
        font_.emplace(std::move(*loaded));
        break;
      }
    }
    // Without a loadable font nothing can be measured, so the fixture fails here instead of
    // running the tests.
    ASSERT_TRUE(font_.has_value()) << "no sans-serif font installed";
    // faces_ points into font_, so font_ must not be reset or re-emplaced while faces_ is used.
    faces_ = {{&*font_, "F"}};
  }

  AnswerCharacters answer(std::string_view text) const {
    AnswerCharacters out{text::decode_utf8(text), {}};
    // Every character is set in face 0, the only face the fixture registers.
    out.face.assign(out.text.size(), 0);
    return out;
  }

  // The lines of `text` at 10 pt in a box as wide as `fits` is at 10 pt.
  Lines lines(std::string_view text, std::string_view fits) const {
    // The width is the sum of the advances of the characters of `fits`, scaled to 10 pt.
    float width = 0;
    for (const char32_t c : text::decode_utf8(fits)) width += font_->advance(c) * 10;
    // The 0.01 pt slack lets `fits` itself fit despite float rounding, so a box sized for "ab c"
    // holds "ab c" but not "ab cd".
    return answer_lines(answer(text), faces_, 10, width + 0.01f);
  }

  std::optional<OutlineFont> font_;
  std::vector<AnswerFontFace> faces_;
};

TEST_F(AnswerLayout, LinesBreakAtBreaksThenSpacesThenBetweenLetters) {
  EXPECT_EQ(lines("ab cd", "ab cd"), (Lines{{0, 5}}));
  EXPECT_EQ(lines("ab cd", "ab c"), (Lines{{0, 2}, {3, 5}}));
  EXPECT_EQ(lines("ab\ncd", "ab cd ef"), (Lines{{0, 2}, {3, 5}}));
  // A CR LF pair counts as one break: the second line starts at 4, past both characters.
  EXPECT_EQ(lines("ab\r\ncd", "ab cd ef"), (Lines{{0, 2}, {4, 6}}));
  // Two breaks in a row give an empty line, [3, 3).
  EXPECT_EQ(lines("ab\n\ncd", "ab cd ef"), (Lines{{0, 2}, {3, 3}, {4, 6}}));
  // A word wider than the box is split between letters: "abcdef" in a box for "abc" gives two
  // lines of three letters each.
  EXPECT_EQ(lines("abcdef", "abc"), (Lines{{0, 3}, {3, 6}}));
  // Spaces where a line breaks are not carried to the next line.
  EXPECT_EQ(lines("ab   cd", "ab "), (Lines{{0, 4}, {5, 7}}));
}

TEST_F(AnswerLayout, AnAutomaticSizeFitsTheBox) {
  FieldLook one_line{.width = 200, .height = 20};
  const float single = answer_font_size(one_line, answer("Anna"), faces_);
  EXPECT_GT(single, 10);
  // The sum of ascent and descent, scaled by the chosen size, must stay below the box's 20 pt
  // height.
  EXPECT_LT(single * (font_->ascent() + font_->descent()), 20);
  // A long answer on one line shrinks to the box's width.
  EXPECT_LT(answer_font_size(one_line, answer(std::string(80, 'W')), faces_), 5);
  // On several lines, at most 12 pt, smaller as the answer grows.
  FieldLook notes{.width = 200, .height = 60, .multiline = true};
  EXPECT_EQ(answer_font_size(notes, answer("Anna"), faces_), 12);
  // One unbreakable word of 400 letters cannot fit a 200 by 60 box at 12 pt, so the size drops.
  EXPECT_LT(answer_font_size(notes, answer(std::string(400, 'a') + " b"), faces_), 12);
  // A size of its own is kept.
  notes.font_size = 9;
  EXPECT_EQ(answer_font_size(notes, answer(std::string(400, 'a')), faces_), 9);
}

TEST_F(AnswerLayout, TheContentShowsGlyphNumbersInTheFieldsColours) {
  FieldLook look{.width = 100,
                 .height = 20,
                 .background = FieldColor{1, 1, 0},
                 .border = FieldColor{0},
                 .font_size = 10,
                 .text_color = FieldColor{0, 0, 1}};
  const std::string content = answer_appearance_content(look, answer("A"), faces_);
  EXPECT_NE(content.find("1 1 0 rg 0 0 100 20 re f"), std::string::npos);
  // The 1 pt border is stroked half a width inside the frame, at 0.5 0.5 with a size of 100 − 1 by
  // 20 − 1, so its outer edge meets the box.
  EXPECT_NE(content.find("0 G 1 w 0.5 0.5 99 19 re S"), std::string::npos);
  EXPECT_NE(content.find("0 0 1 rg"), std::string::npos);
  // The text is shown as the glyph number in four hex digits, as the identity encoding of the
  // embedded face requires.
  EXPECT_NE(content.find(fmt::format("/F 10 Tf <{:04X}> Tj", font_->glyph_index(U'A'))), std::string::npos);
  EXPECT_NE(content.find("/Tx BMC"), std::string::npos);
}

TEST(SavedFieldLook, DefaultAppearancesAreRead) {
  const auto da = [](std::string_view text) {
    const DefaultAppearance read = parse_default_appearance(text);
    return std::pair{read.font_size, read.color};
  };
  EXPECT_EQ(da("/Helv 10 Tf 0 g"), (std::pair{10.0f, FieldColor{0}}));
  EXPECT_EQ(da("0 0 1 rg /F1 0 Tf"), (std::pair{0.0f, FieldColor{0, 0, 1}}));
  EXPECT_EQ(da("/Cour 7.5 Tf 0 1 0 0 k"), (std::pair{7.5f, FieldColor{0, 1, 0, 0}}));
  // An empty default appearance gives size 0 (automatic) and black.
  EXPECT_EQ(da(""), (std::pair{0.0f, FieldColor{0}}));
}

}  // namespace
}  // namespace tavorin::pdf
