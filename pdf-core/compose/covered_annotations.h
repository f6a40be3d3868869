// What a cover takes off a page besides its content: the annotations and
// form widgets its rectangle overlaps, with the texts and values they carry,
// so nothing covered stays drawn over the cover or kept in the file.
#pragma once

#include <expected>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// Removes from the open page `page` of `document` every annotation whose
// rectangle overlaps `rect` strictly (page space), and the pop-up of each.
// Before it goes, an annotation loses its text ("Contents", "RC") and its
// appearance streams; a form widget also loses its field's value: a text
// field is emptied through the form as a user would (so other widgets of
// the field show it empty too), a ticked check box is unticked, and the
// value entries of the widget itself ("V", "DV", "RV") are emptied. Call
// with the PDFium lock held.
std::expected<void, CoreError> remove_covered_annotations(const PdfiumLock& lock,
                                                          const LoadedDocument& document, FPDF_PAGE page,
                                                          const PdfRect& rect);

}  // namespace tavorin::pdf
