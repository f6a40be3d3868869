/*
 * Follows a content's tokens in order and keeps the graphics state (matrix, font, spacing,
 * scaling, leading, rise, render mode) together with the text and line matrices. `run` collects
 * the token indices of operands until an operator or inline picture arrives, applies the
 * operator's effect, calls the visitor and only then clears the operands, so the visitor sees the
 * new state and can still read the operands through `operand` and `number`. `q` pushes a copy of
 * the state and `Q` pops it. The text and line matrices sit outside that saved state, so `q` and
 * `Q` leave them alone.
 */
#include "page_content/content_interpreter.h"

#include <algorithm>

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

ContentInterpreter::ContentInterpreter(const std::vector<ContentToken>& tokens, const Matrix& start)
    : tokens_(tokens) {
  state_.ctm = start;
}

void ContentInterpreter::run(const std::function<void(std::size_t token)>& visit, std::size_t end) {
  // `end` defaults to SIZE_MAX, so it is clamped to the token count.
  for (std::size_t i = 0; i < std::min(end, tokens_.size()); ++i) {
    const ContentToken& token = tokens_[i];
    if (token.kind == ContentToken::Kind::Operand) {
      operands_.push_back(i);
      continue;
    }
    // An inline picture changes no state, but it is still visited and still clears the operands
    // gathered before it.
    if (token.kind == ContentToken::Kind::Operator) operate(token.value.text, i);
    visit(i);
    operands_.clear();
  }
}

const PdfValue* ContentInterpreter::operand(std::size_t from_end) const {
  if (from_end >= operands_.size()) return nullptr;
  // Index 0 is the last operand. In `2 0 0 2 10 0 cm`, `number(5)` is the first 2 and `number(0)`
  // is the final 0.
  return &tokens_[operands_[operands_.size() - 1 - from_end]].value;
}

double ContentInterpreter::number(std::size_t from_end) const {
  const PdfValue* value = operand(from_end);
  // A missing operand or one that is not a number reads as 0.
  return value ? value->number().value_or(0) : 0;
}

void ContentInterpreter::move_line(double tx, double ty) {
  // The move applies in line space before the line matrix. From BT, `10 700 Td` gives
  // translation(10, 700), `0 -14 TD` gives (10, 686), and a following `'` gives (10, 672).
  line_ = Matrix::translation(tx, ty).then(line_);
  text_ = line_;
}

void ContentInterpreter::operate(std::string_view name, std::size_t op) {
  if (name == "q") {
    saved_.push_back(state_);
  } else if (name == "Q") {
    if (!saved_.empty()) {
      state_ = saved_.back();
      saved_.pop_back();
    }
  } else if (name == "cm") {
    // The new matrix is applied before the one in force. `2 0 0 2 10 0 cm` on translation(0, 100)
    // gives {2, 0, 0, 2, 10, 100}.
    state_.ctm = Matrix{number(5), number(4), number(3), number(2), number(1), number(0)}.then(state_.ctm);
  } else if (name == "BT") {
    text_ = line_ = Matrix::identity();
  } else if (name == "Tf") {
    const PdfValue* font = operand(1);
    state_.has_font = true;
    state_.font_token = op;
    // `has_font` is set even when the operand is not a Name; only then does `font` hold a name.
    state_.font = font && font->kind == PdfValue::Kind::Name ? std::optional(decoded_pdf_name(font->text))
                                                             : std::nullopt;
    state_.font_size = number(0);
  } else if (name == "Tc") {
    state_.char_spacing = number(0);
  } else if (name == "Tw") {
    state_.word_spacing = number(0);
  } else if (name == "Tz") {
    // Tz is a percentage, so 110 becomes 1.1.
    state_.horizontal_scale = number(0) / 100;
  } else if (name == "TL") {
    state_.leading = number(0);
  } else if (name == "Ts") {
    state_.rise = number(0);
  } else if (name == "Tr") {
    state_.render_mode = static_cast<int>(number(0));
  } else if (name == "Td") {
    move_line(number(1), number(0));
  } else if (name == "TD") {
    // TD leaves the leading at minus its ty: `0 -14 TD` sets 14, and a later T* or `'` moves down
    // by 14.
    state_.leading = -number(0);
    move_line(number(1), number(0));
  } else if (name == "Tm") {
    text_ = line_ = Matrix{number(5), number(4), number(3), number(2), number(1), number(0)};
  } else if (name == "T*" || name == "'") {
    move_line(0, -state_.leading);
  } else if (name == "\"") {
    // The operands of `"` are word spacing, character spacing and the string, so the string is
    // operand 0.
    state_.word_spacing = number(2);
    state_.char_spacing = number(1);
    move_line(0, -state_.leading);
  }
}

}  // namespace tavorin::pdf
