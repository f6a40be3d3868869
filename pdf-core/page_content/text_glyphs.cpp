#include "page_content/text_glyphs.h"

#include <cmath>
#include <optional>

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// What q and Q save and restore.
struct State {
  Matrix ctm{1, 0, 0, 1, 0, 0};
  const ContentFont* font = nullptr;
  bool has_font = false;
  double size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double scale = 1;  // Tz / 100
  double leading = 0;
  double rise = 0;
};

class Reader {
 public:
  Reader(std::string_view content, const std::vector<ContentToken>& tokens, const ContentFontLookup& fonts,
         const Matrix& start)
      : content_(content), tokens_(tokens), fonts_(fonts) {
    state_.ctm = start;
  }

  std::vector<TextShow> run() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const ContentToken& token = tokens_[i];
      if (token.kind == ContentToken::Kind::Operand) {
        operands_.push_back(i);
        continue;
      }
      if (token.kind == ContentToken::Kind::Operator) operate(token.value.text, i);
      operands_.clear();
    }
    return std::move(shows_);
  }

 private:
  const PdfValue* operand(std::size_t from_end) const {
    if (from_end >= operands_.size()) return nullptr;
    return &tokens_[operands_[operands_.size() - 1 - from_end]].value;
  }
  double number(std::size_t from_end) const {
    const PdfValue* value = operand(from_end);
    return value ? value->number().value_or(0) : 0;
  }

  std::optional<std::string> bytes_of(const PdfValue& value) const {
    if (value.kind != Kind::String) return std::nullopt;
    return decoded_pdf_string(content_.substr(value.begin, value.end - value.begin));
  }

  void move_line(double tx, double ty) {
    line_ = Matrix::translation(tx, ty).then(line_);
    text_ = line_;
  }

  // Moves the pen along the text's x axis by `tx` text space units.
  void advance(double tx) { text_ = Matrix::translation(tx, 0).then(text_); }

  // The show at `op` of the strings `strings`, with the numbers between
  // them (thousandths, as in TJ) at their places.
  void show(std::size_t op, const std::vector<const PdfValue*>& items) {
    TextShow shown;
    shown.op = op;
    const Point start = text_.then(state_.ctm).apply(0, state_.rise);
    shown.start_x = start.x;
    shown.start_y = start.y;
    const ContentFont* font = state_.has_font ? state_.font : nullptr;
    const double size = state_.size;
    shown.known = font != nullptr && std::fabs(size) > 1e-9;
    for (std::size_t item = 0; item < items.size(); ++item) {
      const PdfValue& value = *items[item];
      auto bytes = bytes_of(value);
      shown.strings.push_back(bytes.value_or(std::string()));
      shown.numbers.push_back(bytes ? std::nan("") : value.number().value_or(std::nan("")));
      if (!bytes) {
        if (auto n = value.number()) advance(-*n / 1000 * size * state_.scale);
        continue;
      }
      if (!font) continue;
      const auto width_bytes = static_cast<std::size_t>(font->code_bytes);
      for (std::size_t at = 0; at + width_bytes <= bytes->size(); at += width_bytes) {
        std::uint32_t code = 0;
        for (std::size_t k = 0; k < width_bytes; ++k) {
          code = code << 8 | static_cast<std::uint8_t>((*bytes)[at + k]);
        }
        const double width = font->width_of(code);
        const double spacing =
            state_.char_spacing + (width_bytes == 1 && code == 32 ? state_.word_spacing : 0);
        ShownGlyph glyph{.item = item, .byte = at, .length = width_bytes};
        const Point middle =
            text_.then(state_.ctm).apply(width * size * state_.scale / 2, state_.rise + font->middle * size);
        glyph.middle_x = middle.x;
        glyph.middle_y = middle.y;
        glyph.advance = shown.known ? width * 1000 + spacing * 1000 / size : 0;
        shown.glyphs.push_back(glyph);
        advance((width * size + spacing) * state_.scale);
      }
    }
    if (!shown.known) shown.glyphs.clear();
    shows_.push_back(std::move(shown));
  }

  void show_string(std::size_t op) {
    const PdfValue* value = operand(0);
    if (!value || value->kind != Kind::String) return;
    show(op, {value});
  }

  void operate(std::string_view name, std::size_t op) {
    if (name == "q") {
      saved_.push_back(state_);
    } else if (name == "Q") {
      if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
    } else if (name == "cm") {
      state_.ctm = Matrix{number(5), number(4), number(3), number(2), number(1), number(0)}.then(state_.ctm);
    } else if (name == "BT") {
      text_ = line_ = Matrix::identity();
    } else if (name == "Tf") {
      const PdfValue* font = operand(1);
      state_.has_font = true;
      state_.font = font && font->kind == Kind::Name ? fonts_(decoded_pdf_name(font->text)) : nullptr;
      state_.size = number(0);
    } else if (name == "Tc") {
      state_.char_spacing = number(0);
    } else if (name == "Tw") {
      state_.word_spacing = number(0);
    } else if (name == "Tz") {
      state_.scale = number(0) / 100;
    } else if (name == "TL") {
      state_.leading = number(0);
    } else if (name == "Ts") {
      state_.rise = number(0);
    } else if (name == "Td") {
      move_line(number(1), number(0));
    } else if (name == "TD") {
      state_.leading = -number(0);
      move_line(number(1), number(0));
    } else if (name == "Tm") {
      text_ = line_ = {number(5), number(4), number(3), number(2), number(1), number(0)};
    } else if (name == "T*") {
      move_line(0, -state_.leading);
    } else if (name == "Tj") {
      show_string(op);
    } else if (name == "'") {
      move_line(0, -state_.leading);
      show_string(op);
    } else if (name == "\"") {
      state_.word_spacing = number(2);
      state_.char_spacing = number(1);
      move_line(0, -state_.leading);
      show_string(op);
    } else if (name == "TJ") {
      const PdfValue* array = operand(0);
      if (!array || array->kind != Kind::Array) return;
      std::vector<const PdfValue*> items;
      for (const PdfValue& item : array->items) items.push_back(&item);
      show(op, items);
    }
  }

  std::string_view content_;
  const std::vector<ContentToken>& tokens_;
  const ContentFontLookup& fonts_;
  std::vector<std::size_t> operands_;
  State state_;
  std::vector<State> saved_;
  Matrix text_{1, 0, 0, 1, 0, 0};
  Matrix line_{1, 0, 0, 1, 0, 0};
  std::vector<TextShow> shows_;
};

}  // namespace

std::vector<TextShow> text_shows(std::string_view content, const std::vector<ContentToken>& tokens,
                                 const ContentFontLookup& fonts, const Matrix& start) {
  return Reader(content, tokens, fonts, start).run();
}

}  // namespace tavorin::pdf
