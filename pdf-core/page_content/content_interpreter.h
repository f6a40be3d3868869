// The graphics and text state of a page's content followed operator by
// operator, for the readers of content (what objects it draws, where its
// glyphs lie): the transformation matrix with its q/Q stack, the text and
// line matrices, the font and its size, spacing, scaling, leading, rise and
// render mode. A reader is told each operator with the state in force and
// reads its operands here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/matrix.h"
#include "page_content/content_lexer.h"

namespace tavorin::pdf {

// What q saves and Q restores.
struct ContentGraphicsState {
  Matrix ctm;
  bool has_font = false;            // a Tf was given
  std::optional<std::string> font;  // its name (escapes read); nothing when it named none
  std::size_t font_token = 0;       // the Tf's token
  double font_size = 0;
  double char_spacing = 0;      // Tc
  double word_spacing = 0;      // Tw
  double horizontal_scale = 1;  // Tz / 100
  double leading = 0;           // TL
  double rise = 0;              // Ts
  int render_mode = 0;          // Tr
};

class ContentInterpreter {
 public:
  // `start`: the matrix the content is drawn in (a form's own /Matrix).
  ContentInterpreter(const std::vector<ContentToken>& tokens, const Matrix& start = {});

  // Walks the tokens before `end` (every one by default), telling `visit`
  // the token index of each operator and inline picture once it took
  // effect on the state: a show sees the state it draws with (a ' or "
  // show its line moved and spacing set).
  void run(const std::function<void(std::size_t token)>& visit, std::size_t end = SIZE_MAX);

  const ContentGraphicsState& state() const { return state_; }
  const Matrix& text_matrix() const { return text_; }
  const Matrix& line_matrix() const { return line_; }
  // The pen moved along the text's x axis by `tx` text space units, as a
  // reader following the glyphs of a show moves it.
  void advance(double tx) { text_ = Matrix::translation(tx, 0).then(text_); }

  // The operand `from_end` places before the operator (0: the last one).
  const PdfValue* operand(std::size_t from_end) const;
  // That operand's number, 0 when it is none.
  double number(std::size_t from_end) const;
  std::size_t operand_count() const { return operands_.size(); }
  // The first operand's token, or `op` when there is none.
  std::size_t first_token(std::size_t op) const { return operands_.empty() ? op : operands_.front(); }

 private:
  void operate(std::string_view name, std::size_t op);
  void move_line(double tx, double ty);

  const std::vector<ContentToken>& tokens_;
  std::vector<std::size_t> operands_;
  ContentGraphicsState state_;
  std::vector<ContentGraphicsState> saved_;
  Matrix text_;
  Matrix line_;
};

}  // namespace tavorin::pdf
