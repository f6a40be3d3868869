// What a callout box looks like in every reader: its appearance stream,
// drawn as the page draws the box (white, an inner 1.5 pt line in the
// callout's colour, 11 pt text in #111 with 2.5 pt padding and 1.25 line
// height). The text is written as glyph outlines, so Cyrillic shows without
// embedding a font; the annotation keeps the text itself in "Contents".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fonts/outline_font.h"
#include "plan/edit_plan.h"
#include "plan/plan_geometry.h"

namespace tavorin::pdf {

inline constexpr float kCalloutFontSize = 11;
inline constexpr float kCalloutLineHeight = 1.25f;
inline constexpr float kCalloutPadding = 2.5f;
inline constexpr float kCalloutFrameWidth = 1.5f;

// A rectangle on the displayed page, in points from its lower-left corner
// (displayed space, the page's turn applied: not a PdfRect in page space).
struct ShownBox {
  float left = 0;
  float bottom = 0;
  float width = 0;
  float height = 0;
};

// The lines of `text` as the box shows them `width` points wide: broken at
// line feeds, wrapped at spaces, and a word longer than a line broken
// between letters.
std::vector<std::u32string> wrap_callout_text(const OutlineFont& font, std::u32string_view text, float width);

// The content of the appearance stream for a callout box, in unrotated page
// space (the box turned with the page, so the text reads upright as
// displayed). Without a font only the box is drawn.
std::string callout_appearance(const OutlineFont* font, std::string_view text, const ShownBox& box,
                               RgbColor frame_color, const PlanPageFrame& page);

}  // namespace tavorin::pdf
