// The fonts placed text is set in. A document embeds each font file once,
// cut down to the characters its texts use: a text whose characters the
// embedded cut already has shares it; one that needs more embeds a larger
// cut (all characters so far plus the new ones), which later texts share.
// Texts set before keep the cut they were set in, whose glyphs keep their
// numbers in every cut.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// The engine font that shows `text` in the font file `file` in `document`.
// Fails with Pdfium when the engine refuses the font. Call with the PDFium
// lock held.
std::expected<FPDF_FONT, CoreError> placed_font_for(LoadedDocument& document,
                                                    std::span<const std::uint8_t> file,
                                                    std::u32string_view text);

// Notes that `font` (one placed_font_for answered) is drawn in by more
// than page text, so that saving keeps it whatever the pages use.
void hold_placed_font(LoadedDocument& document, FPDF_FONT font);

// Sets `text` on text object `object`, number `index` of `page`, when its
// font is one text placing embedded and the file has every character of
// the text (white space aside): a new object of the same size, matrix and
// colours in the cut of the file that shows the text takes the old one's
// place and number. Nothing when that does not apply. Does not regenerate
// the page. Call with the PDFium lock held.
std::optional<std::expected<void, CoreError>> set_text_in_placed_font(LoadedDocument& document,
                                                                      FPDF_PAGE page, std::uint32_t index,
                                                                      FPDF_PAGEOBJECT object,
                                                                      std::string_view text);

}  // namespace tavorin::pdf
