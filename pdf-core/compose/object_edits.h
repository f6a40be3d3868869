// Edits of existing page objects named by an edit plan (move, delete,
// setText, setFill, setStroke, resize), and removal of an object by index.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "plan/edit_plan.h"
#include "errors/core_error.h"
#include "document/owned_document.h"
#include "engine/handles.h"

namespace tavorin::pdf {

// Applies `edits` page by page in ascending page order, each page opened
// once. Within a page: every non-delete edit in plan order (indices as the
// page was before this group's deletions), then the deletions from the
// highest index down (repeats once, indices past the end skipped), then a
// content regeneration unless TAVORIN_NO_REGEN is set.
// Malformed "на странице нет объекта {i} (всего {n})" for a non-delete edit
// past the end; Malformed "менять содержимое можно только у текстового
// объекта" for setText on anything but text. Call with the PDFium lock held.
std::expected<void, CoreError> apply_object_edits(const PdfiumLock& lock, LoadedDocument& document,
                                                  std::span<const ObjectEdit> edits);

// Takes the object at `index` off the page and regenerates the content. The
// returned object belongs to no page; it is destroyed when the handle goes.
std::expected<PageObjectPtr, EngineFailure> remove_page_object_at(const PdfiumApi& api, FPDF_PAGE page,
                                                                  std::uint32_t index);

}  // namespace tavorin::pdf
