#include "page_content/content_interpreter.h"

#include <gtest/gtest.h>

#include <map>

namespace tavorin::pdf {
namespace {

// The state each operator of `content` was told with, by operator name
// (the last one of a name wins).
struct Seen {
  ContentGraphicsState state;
  Matrix text;
  Matrix line;
};
std::map<std::string, Seen> seen(std::string_view content) {
  const auto tokens = read_content_tokens(content);
  EXPECT_TRUE(tokens);
  std::map<std::string, Seen> out;
  ContentInterpreter interpreter(*tokens, Matrix::translation(0, 100));
  interpreter.run([&](std::size_t i) {
    out[(*tokens)[i].value.text] = {interpreter.state(), interpreter.text_matrix(),
                                    interpreter.line_matrix()};
  });
  return out;
}

// q and Q keep the matrix and the text state, not the text and line
// matrices; a cm is applied before the matrix in force.
TEST(ContentInterpreter, QAndQKeepTheGraphicsStateAndNotThePen) {
  const auto s = seen("q 2 0 0 2 10 0 cm BT /F1 12 Tf 1.5 Tc 110 Tz 3 Ts 2 Tr 1 0 0 1 50 60 Tm ET Q BT ET");
  EXPECT_EQ(s.at("cm").state.ctm, (Matrix{2, 0, 0, 2, 10, 100}));
  const ContentGraphicsState& inside = s.at("Tm").state;
  EXPECT_EQ(inside.font, "F1");
  EXPECT_EQ(inside.font_size, 12);
  EXPECT_EQ(inside.char_spacing, 1.5);
  EXPECT_DOUBLE_EQ(inside.horizontal_scale, 1.1);
  EXPECT_EQ(inside.rise, 3);
  EXPECT_EQ(inside.render_mode, 2);
  EXPECT_EQ(s.at("Q").state.ctm, Matrix::translation(0, 100));
  EXPECT_FALSE(s.at("Q").state.has_font);
  EXPECT_EQ(s.at("Q").text, Matrix::translation(50, 60));  // until the next BT
  EXPECT_EQ(s.at("BT").text, Matrix::identity());
}

// A ' or " show is told with its line already moved down by the leading,
// a " with its spacing set; TD sets the leading.
TEST(ContentInterpreter, ShowsSeeTheirLineMovedAndSpacingSet) {
  const auto s = seen("BT 10 700 Td (a) Tj 0 -14 TD (b) ' 2 1 (c) \" ET");
  EXPECT_EQ(s.at("Tj").line, Matrix::translation(10, 700));
  EXPECT_EQ(s.at("'").line, Matrix::translation(10, 672));
  EXPECT_EQ(s.at("'").state.leading, 14);
  const Seen& spaced = s.at("\"");
  EXPECT_EQ(spaced.text, Matrix::translation(10, 658));
  EXPECT_EQ(spaced.state.word_spacing, 2);
  EXPECT_EQ(spaced.state.char_spacing, 1);
}

}  // namespace
}  // namespace tavorin::pdf
