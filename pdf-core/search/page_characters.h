// The characters of one text page, read from the engine once, and the text
// that lies inside a rectangle of the page.
//
// The engine's own bounded-text call walks every character of the page for
// each rectangle, which makes a dense page quadratic. This reads the page
// once and answers each rectangle from a spatial index, producing exactly
// the text the engine would: the characters whose boxes overlap the
// rectangle in page order, a space where a space follows a taken character,
// and a line break where the baseline changes after characters outside the
// rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/pdfium_engine.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// One character of a rectangle's text and the text-page character it comes
// from; -1 for the line break put between lines.
struct TextUnit {
  char32_t code = 0;
  int char_index = -1;
};

class PageCharacters {
 public:
  // Reads every character of `text_page`. Call with the PDFium lock held.
  static PageCharacters read(const PdfiumApi& api, FPDF_TEXTPAGE text_page);

  std::size_t size() const { return chars_.size(); }

  // The text inside `rect` (appended to `out`, which is cleared first).
  // Answers false when the text holds a code the engine could not turn into
  // valid UTF-16 (an unpaired surrogate or a value past U+10FFFF).
  bool text_in_rect(const PdfRect& rect, std::vector<TextUnit>& out) const;

 private:
  struct Char {
    char32_t code = 0;
    PdfRect box;  // normalised
    float origin_y = 0;
  };

  bool overlaps(const PdfRect& rect, std::uint32_t index) const;
  void collect_overlapping(const PdfRect& rect, std::vector<std::uint32_t>& found) const;
  // Characters other than U+0020 in [from, to).
  std::uint32_t count_non_space(std::uint32_t from, std::uint32_t to) const;

  std::vector<Char> chars_;
  std::vector<std::uint32_t> non_space_before_;  // prefix counts, size + 1 entries
  // Characters with a box that can overlap anything, sorted by box bottom,
  // and the tallest of them; unusually tall ones are kept apart so that one
  // huge glyph does not widen every lookup.
  std::vector<std::uint32_t> by_bottom_;
  std::vector<float> bottoms_;
  float tallest_ = 0;
  std::vector<std::uint32_t> tall_;
  mutable std::vector<std::uint32_t> scratch_;
};

}  // namespace tavorin::pdf
