// What a search needs of one page, read from the engine once: the text as
// shown, the text matched against, where each character lies and which ones
// the page shows. A search answers from it without the engine, so a page
// read once can be searched again at no cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/page_access.h"
#include "engine/pdfium_engine.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// A text a search matches against, case-folded, and for each of its
// positions the text-page character it comes from.
struct MatchedText {
  std::u32string folded;
  std::vector<std::uint32_t> char_index;
};

struct SearchablePage {
  // One entry per text-page character, so that a position is the engine's
  // character index. Control characters cleaned (a line-end hyphen reads
  // "-"), characters off the visible page blank; a code that is not a
  // Unicode scalar value reads as U+FFFD.
  std::u32string shown;
  std::vector<bool> off_page;  // outside the visible page box (hidden objects)
  // The character's box where the engine counts it in the rectangles around
  // a run of characters (not generated, at least 0.01 point wide and high).
  std::vector<PdfRect> boxes;
  std::vector<bool> counted;

  // The text matched against: `shown` without the line-end hyphen markers,
  // so that a word broken at a line end is found whole.
  MatchedText matched;
  // The same text without the spaces the engine put between the letters of
  // a letter-spaced word ("T a l b a h n"), so that the word is found as it
  // is read; empty when the page has no such word.
  MatchedText letters_joined;

  PageOrigin origin;

  // A matched text's character at `position`, as shown (not folded).
  char32_t shown_at(const MatchedText& text, std::size_t position) const {
    return shown[text.char_index[position]];
  }

  // The union of the boxes of characters [first, first + length) that the
  // engine counts, which is the union of the engine's rectangles around them
  // ((0, 0, 0, 0) when none counts, as the engine answers then).
  PdfRect box_around(std::size_t first, std::size_t length) const;

  // Bytes held, for the cache's budget.
  std::size_t bytes() const;
};

// Reads the page's characters through the engine. Call with the PDFium lock held.
SearchablePage read_searchable_page(const PdfiumApi& api, FPDF_PAGE page, FPDF_TEXTPAGE text_page);

}  // namespace tavorin::pdf
