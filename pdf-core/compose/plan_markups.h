// Markups of an edit plan: translucent rectangles painted into the page
// content; a cover first blanks the text it touches (with the marked-content
// properties that carry that text), removes the other objects lying wholly
// inside it, and takes off the annotations and form widgets it overlaps.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "plan/edit_plan.h"
#include "errors/core_error.h"
#include "document/owned_document.h"
#include "compose/page_overlays.h"

namespace tavorin::pdf {

// Paints every markup in plan order on its output page. Call with the PDFium
// lock held; the first failure ends the call (earlier items stay applied).
std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups);

// As above, but a markup other than a cover on a page marked in
// `deferred_pages` is added to `deferred`, placed, instead of being painted.
std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups,
                                             const std::vector<bool>& deferred_pages, PageOverlays& deferred);

}  // namespace tavorin::pdf
