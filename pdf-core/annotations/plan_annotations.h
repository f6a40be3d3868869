// Annotations of an edit plan: highlight, underline, strike-out, squiggly,
// note (a 20 x 20 point text annotation) and square, created as PDF
// annotations of the output pages.
#pragma once

#include <expected>
#include <span>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Creates every annotation in plan order on its output page. Call with the
// PDFium lock held; the first failure ends the call.
std::expected<void, CoreError> apply_annotations(const PdfiumLock& lock, LoadedDocument& document,
                                                 std::span<const Annotation> annotations);

}  // namespace tavorin::pdf
