// The appearance of a text field's answer: background, border and the text
// set in embedded fonts, drawn in the field's own frame (its box turned as
// the field asks, lower-left corner at the origin), as readers expect a
// text field's normal appearance to look.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fonts/outline_font.h"

namespace tavorin::pdf {

// A colour as a PDF colour array gives it: 1 (grey), 3 (RGB) or 4 (CMYK)
// components from 0 to 1.
using FieldColor = std::vector<float>;

enum class BorderStyle { Solid, Dashed, Beveled, Inset, Underline };

// What the field's dictionaries ask of its look.
struct FieldLook {
  float width = 0;  // the field's frame, after its turn
  float height = 0;
  std::optional<FieldColor> background;
  std::optional<FieldColor> border;  // none: no border is drawn
  float border_width = 1;
  BorderStyle border_style = BorderStyle::Solid;
  std::vector<float> dash{3};
  float font_size = 0;       // 0: as large as the box allows
  FieldColor text_color{0};  // black
  int quadding = 0;          // 0 left, 1 centred, 2 right
  bool multiline = false;
  int comb_cells = 0;  // a comb field's cells (its maximum length), else 0
};

// One font the answer is set in: its outlines and metrics, and the name the
// appearance's resources give it.
struct AnswerFontFace {
  const OutlineFont* outline = nullptr;
  std::string resource_name;
};

// The answer's characters, each with the face (an index into the faces) it
// is set in.
struct AnswerCharacters {
  std::u32string text;
  std::vector<std::uint16_t> face;  // one per character
};

// The operator that fills with `color` ("0 g", "1 0 0 rg", "0 0 0 1 k").
std::string fill_color_operator(const FieldColor& color);

// The font size the answer is set in: the field's own, or for an automatic
// size the largest (up to 12 points for several lines) that fits the box.
float answer_font_size(const FieldLook& look, const AnswerCharacters& answer,
                       std::span<const AnswerFontFace> faces);

// The content of the appearance stream. Text is written as glyph numbers of
// fonts embedded with the identity encoding, marked as the field's variable
// text; what runs past the box is clipped.
std::string answer_appearance_content(const FieldLook& look, const AnswerCharacters& answer,
                                      std::span<const AnswerFontFace> faces);

// The lines the answer breaks into `width` points wide at `size`: at line
// breaks, at spaces, and between letters for a word longer than a line.
// Each line is a range [first, last) of the answer's characters.
std::vector<std::pair<std::size_t, std::size_t>> answer_lines(const AnswerCharacters& answer,
                                                              std::span<const AnswerFontFace> faces,
                                                              float size, float width);

}  // namespace tavorin::pdf
