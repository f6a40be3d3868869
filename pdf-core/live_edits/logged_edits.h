// Live edits kept as changes of the page's own content (content_edit_log.h):
// what is noted for each edit and for each new object, and the engine's
// regeneration where a new object is left to it, which takes the noted
// changes in.
#pragma once

#include <cstdint>
#include <expected>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "live_edits/live_edit.h"

namespace tavorin::pdf {

// Notes the objects of the open page `page` as its content draws them,
// before the first change since the content was last written.
PageContentEdits& begin_logged_edits(const PdfiumApi& api, LoadedDocument& document, std::uint32_t page_index,
                                     FPDF_PAGE page);

// The page-space transform `op` applies to `object`, read before it is
// applied; identity for the edits that do not move it.
Matrix logged_transform(const PdfiumApi& api, FPDF_PAGEOBJECT object, const LiveOp& op);

// Notes an applied `op` (whose transform is `transform`) in `change`.
void note_change(LoggedChange& change, const LiveOp& op, const Matrix& transform);

// Composes `transform` (a b c d e f, page space) after what `change` holds.
void add_transform(LoggedChange& change, const Matrix& transform);

// Notes `added`, just put on the open page `page` as its last object, for
// the save to write after the page's own content (the objects before it
// are noted as the content draws them, when nothing is noted yet). Where
// the noted objects are not the engine's one for one (the page written by
// the engine since), the engine regenerates the page's content instead, as
// regenerate_with_new_object does. Call with the PDFium lock held.
std::expected<void, CoreError> note_new_object(const PdfiumLock& lock, LoadedDocument& document,
                                               std::uint32_t page_index, FPDF_PAGE page, AddedObject added);

// Regenerates the page's content with the engine after a new object was
// put on it. The engine writes anew every content stream holding an object
// changed since its last writing: when live edits are noted for the page,
// they are checked first as before (a page whose writing would lose what it
// shows is refused) and, once written, no longer noted. Call with the
// PDFium lock held.
std::expected<void, CoreError> regenerate_with_new_object(const PdfiumLock& lock, LoadedDocument& document,
                                                          std::uint32_t page_index, FPDF_PAGE page);

}  // namespace tavorin::pdf

namespace tavorin::pdf {

// Leaves the noted edits of page `page_index` to the engine: the objects
// noted as removed are taken off, the page's content is regenerated (a page
// whose writing would lose what it shows is refused) and nothing stays
// noted. For a page the saved file's own writing could not take. Call with
// the PDFium lock held.
std::expected<void, CoreError> write_logged_page_by_engine(const PdfiumLock& lock, LoadedDocument& document,
                                                           std::uint32_t page_index);

}  // namespace tavorin::pdf
