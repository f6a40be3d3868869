// Page numbers whose labels need letters Helvetica lacks ("Стр. {n}"), as
// overlays set in a cut of an installed Unicode font: the font goes into
// the saved file once, each number is placed and measured by the engine as
// number_pages places it.
#pragma once

#include <cstdint>
#include <expected>

#include "compose/page_overlays.h"
#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Adds the numbers to `overlays`. Unsupported "кегль номера должен быть
// больше нуля" for a size not above 0; Unsupported "не найден шрифт для
// номеров страниц" when no installed font can be read; the engine's
// failures as Pdfium. Call with the PDFium lock held.
std::expected<void, CoreError> numbers_in_embedded_font(const PdfiumLock& lock, LoadedDocument& document,
                                                        const Numbering& numbering, std::uint64_t page_count,
                                                        PageOverlays& overlays);

}  // namespace tavorin::pdf
