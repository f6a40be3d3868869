// Walking the text objects of a document's first pages, and reading the
// base font name of a text object's font, as the font lists do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/owned_document.h"

namespace tavorin::pdf {

// Calls `visit` for every text object directly on pages 0 .. min(page count,
// max_pages) - 1, in page and object order. Objects inside form XObjects are
// not visited; a page that fails to load is passed over; each page is closed
// after its objects, unchanged. Call with the PDFium lock held.
void for_each_text_object(const PdfiumLock& lock, const LoadedDocument& document, std::uint32_t max_pages,
                          const std::function<void(FPDF_PAGE, FPDF_PAGEOBJECT)>& visit);

// The base font name of `font` (FPDFFont_GetBaseFontName) as UTF-8 with
// trailing NUL characters removed; empty when there is none or it is not
// valid UTF-8. A subset prefix (ABCDEF+) stays part of it.
std::string font_base_name(const PdfiumApi& api, FPDF_FONT font);

// `name` without a subset prefix: the first 7 bytes go when the name is at
// least 8 bytes long, bytes 0-5 are capitals A-Z and byte 6 is "+".
std::string without_subset_prefix(std::string name);

}  // namespace tavorin::pdf
