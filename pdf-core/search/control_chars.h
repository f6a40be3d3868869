// Cleaning the control characters the engine reports inside page text: the
// engine's marker for a hyphen that ends a line (U+0002) reads as "-"; any
// other code below U+0020 or U+007F becomes U+FFFD when the page draws a
// real glyph for it, and a space when it draws nothing.
#pragma once

#include <span>
#include <string>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// A copy of `text` with every control character replaced. The k-th
// character of `text` is text-page character `char_indices[k]`; a character
// past the end of the list or with a negative index has no glyph. Call with
// the PDFium lock held.
std::u32string normalize_control_chars(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                       std::u32string_view text, std::span<const int> char_indices);

// Whether text-page character `index` is the engine's marker for a hyphen
// at the end of a line, where a word is broken (its code is U+0002).
bool is_line_end_hyphen(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int index, char32_t code);

// True when text-page character `index` has a glyph wider and taller than
// 2 % of its scaled font size (0.05 points when the size is unknown).
bool has_visible_glyph(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int index);

}  // namespace tavorin::pdf
