// Markups of an edit plan: translucent rectangles painted into the page
// content; a cover first blanks the text it touches (with the marked-content
// properties that carry that text), removes the other objects lying wholly
// inside it, and takes off the annotations and form widgets it overlaps.
#pragma once

#include <expected>
#include <span>

#include "plan/edit_plan.h"
#include "errors/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// Paints every markup in plan order on its output page. Call with the PDFium
// lock held; the first failure ends the call (earlier items stay applied).
std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups);

}  // namespace tavorin::pdf
