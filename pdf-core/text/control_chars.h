// Control characters that the engine reports inside page text: a control
// code drawn as a visible glyph is shown as U+FFFD, one without a glyph as a
// space.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// A code point below U+0020, or U+007F.
bool is_control_char(char32_t c);

// A copy of the UTF-8 `text` with every control character replaced: by
// U+FFFD when its text-page character (`char_indices[k]` for the text's k-th
// character) has a visible glyph, by a space otherwise (also when k lies
// beyond `char_indices` or a box cannot be read). Other characters are kept,
// so the answer has as many characters as `text`. Never fails. Call with the
// PDFium lock held.
std::string normalize_control_chars(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                    std::string_view text, std::span<const int> char_indices);

}  // namespace tavorin::pdf
