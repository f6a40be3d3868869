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
#include <optional>
#include <utility>
#include <vector>

#include "engine/pdfium_engine.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// One character of a rectangle's text and the text-page character it comes
// from; -1 for the line break put between lines. `box` is the character's own
// box where it is one the rectangle takes (not a space or line break put in).
struct TextUnit {
  char32_t code = 0;
  int char_index = -1;
  std::optional<PdfRect> box;
};

class PageCharacters {
 public:
  // Reads every character of `text_page`, filing the boxes of all of them.
  // Call with the PDFium lock held.
  static PageCharacters read(const PdfiumApi& api, FPDF_TEXTPAGE text_page);
  // Reads every character's code, filing no box yet (see file_boxes).
  static PageCharacters read_codes(const PdfiumApi& api, FPDF_TEXTPAGE text_page);

  // Files the boxes of the characters that overlap `region` (all of them
  // when nothing), in place of those filed before; text_in_rect then
  // answers exactly for rectangles inside `region`. `text_page` is the one
  // read; call with the PDFium lock held.
  void file_boxes(const PdfiumApi& api, FPDF_TEXTPAGE text_page, std::optional<PdfRect> region);

  std::size_t size() const { return codes_.size(); }

  // The text inside `rect` (appended to `out`, which is cleared first).
  // Answers false when the text holds a code the engine could not turn into
  // valid UTF-16 (an unpaired surrogate or a value past U+10FFFF).
  bool text_in_rect(const PdfRect& rect, std::vector<TextUnit>& out) const;

 private:
  // A character whose box is filed.
  struct Placed {
    std::uint32_t index = 0;  // in the text page
    PdfRect box;              // normalised
    float origin_y = 0;
  };

  void build_grid();
  std::uint64_t column_of(float x) const;
  std::uint64_t row_of(float y) const;
  bool overlaps(const PdfRect& rect, std::uint32_t placed) const;
  // The places in `placed_` of the boxes overlapping `rect`, in page order.
  void collect_overlapping(const PdfRect& rect, std::vector<std::uint32_t>& found) const;
  // Characters other than U+0020 in [from, to).
  std::uint32_t count_non_space(std::uint32_t from, std::uint32_t to) const;

  std::vector<char32_t> codes_;
  std::vector<Placed> placed_;                   // in page order
  std::vector<std::uint32_t> non_space_before_;  // prefix counts, size + 1 entries
  // A grid over the page: every character with a box that can overlap
  // anything, filed under the cell of its lower-left corner (key row *
  // columns + column), sorted by key; a lookup reads the cells a rectangle
  // reaches, widened left and down by the largest box filed. Boxes much
  // larger than a cell are kept apart, so that one huge glyph does not
  // widen every lookup. Each rectangle's text then costs the characters
  // near it, however long the page's lines or however mixed its sizes.
  float cell_ = 1;
  float grid_left_ = 0;
  float grid_bottom_ = 0;
  std::uint64_t columns_ = 1;
  std::uint64_t rows_ = 1;
  float reach_x_ = 0;  // widest and tallest box filed
  float reach_y_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> filed_;  // key, place in placed_
  std::vector<std::uint32_t> huge_;
  mutable std::vector<std::uint32_t> scratch_;
};

}  // namespace tavorin::pdf
