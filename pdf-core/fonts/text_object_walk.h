// Walking the text objects of a document's first pages, and reading the
// base font name of a text object's font, as the font lists do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/owned_document.h"

namespace tavorin::pdf {

// The pages a font list reads: `count` pages from `first`, cut at the
// document's end.
struct PageSpan {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// Calls `visit` with the page's index for every text object directly on the
// pages of `span`, in page and object order. Objects inside form XObjects are
// not visited; a page that fails to load is passed over; each page is closed
// after its objects, unchanged, `page_done` (when given) being called just
// before. Call with the PDFium lock held.
void for_each_text_object(const PdfiumLock& lock, const LoadedDocument& document, PageSpan span,
                          const std::function<void(std::uint32_t, FPDF_PAGE, FPDF_PAGEOBJECT)>& visit,
                          const std::function<void()>& page_done = {});

// The base font name of `font` (FPDFFont_GetBaseFontName) as UTF-8 with
// trailing NUL characters removed; empty when there is none or it is not
// valid UTF-8. A subset prefix (ABCDEF+) stays part of it.
std::string font_base_name(const PdfiumApi& api, FPDF_FONT font);

// `name` without a subset prefix: the first 7 bytes go when the name is at
// least 8 bytes long, bytes 0-5 are capitals A-Z and byte 6 is "+".
std::string without_subset_prefix(std::string name);

}  // namespace tavorin::pdf
