// Markups of an edit plan: translucent rectangles painted into the page
// content; a cover first blanks the text it touches (with the marked-content
// properties that carry that text), removes the other objects lying wholly
// inside it, and takes off the annotations and form widgets it overlaps.
#pragma once

#include <expected>
#include <span>
#include <vector>

#include "compose/cover_rewrites.h"
#include "compose/page_overlays.h"
#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Paints every markup in plan order on its output page. Call with the PDFium
// lock held; the first failure ends the call (earlier items stay applied).
std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups);

// As above, but with `overlays` (not null) every rectangle is added to them,
// placed, instead of being painted: a cover then clears what lies under it
// in the page and drops the overlays it wholly covers before it joins them.
// On the pages `rewrites` (not null) takes, a cover clears the page in
// memory and records what it took for the saved file (see CoverRewrites);
// on the others the engine writes the cleared page.
std::expected<void, CoreError> apply_markups(const PdfiumLock& lock, LoadedDocument& document,
                                             std::span<const Markup> markups, PageOverlays* overlays,
                                             CoverRewrites* rewrites);

}  // namespace tavorin::pdf
