/*
 * Walks a content stream with the content interpreter and, at each show operator, records where
 * the show starts, each string's bytes, each TJ number, and for every glyph its byte place, the
 * middle of its box and its advance. The interpreter owns the graphics and text state; the reader
 * only reads it and calls advance to move the pen, so glyph places follow the interpreter's
 * matrices. Fonts come from the caller's lookup by the names the content uses.
 */
#include "page_content/text_glyphs.h"

#include <cmath>
#include <optional>

#include "files/pdf_syntax.h"
#include "page_content/content_interpreter.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Follows the glyphs of each show through the state the interpreter keeps.
class Reader {
 public:
  Reader(std::string_view content, const std::vector<ContentToken>& tokens, const ContentFontLookup& fonts,
         const Matrix& start)
      : content_(content), tokens_(tokens), fonts_(fonts), state_(tokens, start) {}

  // Operators are handled in the order the interpreter visits them; shows_ is moved out, so run
  // yields its shows once per Reader.
  std::vector<TextShow> run() {
    state_.run([&](std::size_t i) {
      if (tokens_[i].kind == ContentToken::Kind::Operator) operate(tokens_[i].value.text, i);
    });
    return std::move(shows_);
  }

 private:
  // Cuts the string's source text out of the content by its begin and end offsets and decodes its
  // escapes; a value that is not a string gives nothing.
  std::optional<std::string> bytes_of(const PdfValue& value) const {
    if (value.kind != Kind::String) return std::nullopt;
    return decoded_pdf_string(content_.substr(value.begin, value.end - value.begin));
  }

  // The show at `op` of the strings `strings`, with the numbers between
  // them (thousandths, as in TJ) at their places.
  void show(std::size_t op, const std::vector<const PdfValue*>& items) {
    const ContentGraphicsState& s = state_.state();
    TextShow shown;
    shown.op = op;
    // The text space origin raised by the rise, taken through the text matrix and then the current
    // transformation.
    const Point start = state_.text_matrix().then(s.ctm).apply(0, s.rise);
    shown.start_x = start.x;
    shown.start_y = start.y;
    const ContentFont* font = s.has_font && s.font ? fonts_(*s.font) : nullptr;
    const double size = s.font_size;
    // A size near zero makes the show unknown, as the glyph advance below divides by the size.
    shown.known = font != nullptr && std::fabs(size) > 1e-9;
    for (std::size_t item = 0; item < items.size(); ++item) {
      const PdfValue& value = *items[item];
      auto bytes = bytes_of(value);
      shown.strings.push_back(bytes.value_or(std::string()));
      // A string item gets NaN here, so strings and numbers stay lined up by item index.
      shown.numbers.push_back(bytes ? std::nan("") : value.number().value_or(std::nan("")));
      if (!bytes) {
        // The pen moves even when the font is unknown, so later shows keep their places; for
        // example -250 at size 10 and scale 1 moves it 2.5 forward.
        if (auto n = value.number()) state_.advance(-*n / 1000 * size * s.horizontal_scale);
        continue;
      }
      if (!font) continue;
      const auto width_bytes = static_cast<std::size_t>(font->code_bytes);
      // Bytes left over that are shorter than a code show nothing: a 3-byte string in a 2-byte
      // font gives one glyph.
      for (std::size_t at = 0; at + width_bytes <= bytes->size(); at += width_bytes) {
        std::uint32_t code = 0;
        for (std::size_t k = 0; k < width_bytes; ++k) {
          code = code << 8 | static_cast<std::uint8_t>((*bytes)[at + k]);
        }
        const double width = font->width_of(code);
        // Word spacing is added only for the single-byte code 32.
        const double spacing = s.char_spacing + (width_bytes == 1 && code == 32 ? s.word_spacing : 0);
        ShownGlyph glyph{.item = item, .byte = at, .length = width_bytes};
        const Point middle = state_.text_matrix().then(s.ctm).apply(width * size * s.horizontal_scale / 2,
                                                                    s.rise + font->middle * size);
        glyph.middle_x = middle.x;
        glyph.middle_y = middle.y;
        // Example: width 0.5, character spacing 1, size 10 gives 500 + 100 = 600 thousandths, the
        // TJ number that moves the pen as far as the glyph did.
        glyph.advance = shown.known ? width * 1000 + spacing * 1000 / size : 0;
        shown.glyphs.push_back(glyph);
        // Same example: (0.5 x 10 + 1) x 1 = 6 units of text space.
        state_.advance((width * size + spacing) * s.horizontal_scale);
      }
    }
    // An unknown show keeps its strings and numbers but no glyphs, even when a font was read and
    // only the size was zero.
    if (!shown.known) shown.glyphs.clear();
    shows_.push_back(std::move(shown));
  }

  void show_string(std::size_t op) {
    const PdfValue* value = state_.operand(0);
    if (!value || value->kind != Kind::String) return;
    show(op, {value});
  }

  void operate(std::string_view name, std::size_t op) {
    if (name == "Tj" || name == "'" || name == "\"") {
      show_string(op);
    } else if (name == "TJ") {
      const PdfValue* array = state_.operand(0);
      if (!array || array->kind != Kind::Array) return;
      std::vector<const PdfValue*> items;
      for (const PdfValue& item : array->items) items.push_back(&item);
      show(op, items);
    }
  }

  std::string_view content_;
  const std::vector<ContentToken>& tokens_;
  const ContentFontLookup& fonts_;
  ContentInterpreter state_;
  std::vector<TextShow> shows_;
};

}  // namespace

std::vector<TextShow> text_shows(std::string_view content, const std::vector<ContentToken>& tokens,
                                 const ContentFontLookup& fonts, const Matrix& start) {
  return Reader(content, tokens, fonts, start).run();
}

}  // namespace tavorin::pdf
