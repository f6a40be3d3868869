// The text of one page as pieces with rectangles, for the selectable text
// layer over the rendered page.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Where one character of a piece lies across the page: the left and right
// edges of its own box.
struct GlyphSpan {
  float left = 0;
  float right = 0;

  bool operator==(const GlyphSpan&) const = default;
};

// One of the rectangles the engine groups the page's characters into, with
// the text inside it. PDF points, unrotated page space, measured from the
// page origin (the lower-left corner of the visible area).
struct TextPiece {
  std::string text;  // never blank; not trimmed
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  // One per code point of `text`: the character's span, or none for a space
  // or line break the engine put in. A tool that marks whole glyphs reads
  // them, as measuring the text in another font cannot place them.
  std::vector<std::optional<GlyphSpan>> glyphs;

  bool operator==(const TextPiece&) const = default;
};

inline constexpr std::size_t kMaxTextPieces = 4000;

// The page's pieces in the engine's rectangle order, at most kMaxTextPieces.
// Control characters are cleaned (see control_chars.h); blank rectangles are
// left out. A page without a text layer answers an empty list; a page that
// cannot be opened answers NoSuchPage. Time grows with the page's characters,
// not with their square. Takes the PDFium lock itself.
std::expected<std::vector<TextPiece>, CoreError> extract_page_text(const OwnedDocument& document,
                                                                   std::uint32_t page_index);

}  // namespace tavorin::pdf
