// Edits of existing page objects named by an edit plan (move, delete,
// setText, setFill, setStroke, resize), and removal of an object by index.
#pragma once

#include <cstdint>
#include <expected>
#include <set>
#include <span>

#include "document/owned_document.h"
#include "engine/handles.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Applies `edits` page by page in ascending page order, each page opened
// once. Within a page: every non-delete edit in plan order (indices as the
// page was before this group's deletions), then the deletions (repeats
// once, indices past the end skipped). The objects change in memory and the
// changes are noted in the document's content edits, for the save to write
// them into the page's own content. Unsupported "на странице нет объекта {i}
// (всего {n})" for a non-delete edit past the end; Unsupported "менять
// содержимое можно только у текстового объекта" for setText on anything
// but text. On `engine_pages` (pages other steps write through the engine)
// the engine writes the page at once instead, deletions from the highest
// index down. Call with the PDFium lock held.
std::expected<void, CoreError> apply_object_edits(const PdfiumLock& lock, LoadedDocument& document,
                                                  std::span<const ObjectEdit> edits,
                                                  const std::set<std::uint64_t>& engine_pages = {});

// Takes the object at `index` off the page and regenerates the content. The
// returned object belongs to no page; it is destroyed when the handle goes.
std::expected<PageObjectPtr, EngineFailure> remove_page_object_at(const PdfiumApi& api, FPDF_PAGE page,
                                                                  std::uint32_t index);

}  // namespace tavorin::pdf
