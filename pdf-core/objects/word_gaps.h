// Whether a text object's font keeps words apart. Fonts of TeX and the like
// have no space: their lines place each word apart, and a space set in them
// draws nothing, so a line retyped in such a font runs its words together.
#pragma once

#include <expected>
#include <string_view>

#include "engine/pdfium_engine.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Whether `text` has white space between two of its words (white space at
// either end aside).
bool has_word_gap(std::u32string_view text);

// Whether setting `text` on the text object `object` of `page` in the
// object's own font keeps the words apart, both the new text's and those of
// the object's text as the engine reads it now (whose change could never be
// taken back otherwise): false when either has white space between words
// and the font's space fails to encode or adds no width, measured on trial
// objects that never touch the page. Call with the PDFium lock held.
std::expected<bool, CoreError> keeps_word_gaps(const PdfiumApi& api, FPDF_DOCUMENT document, FPDF_PAGE page,
                                               FPDF_PAGEOBJECT object, std::string_view text);

}  // namespace tavorin::pdf
