// The engine writes a page's content anew from its objects after an edit,
// but it cannot write every kind of object: pictures stored inline in the
// content, shadings painted with "sh" and text in Type3 fonts are left out,
// so they would vanish from the page. Before an existing object is edited,
// this check makes sure the regeneration keeps everything the page shows.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// Unsupported "на странице есть встроенные картинки, заливки или текст,
// которые программа не может записать заново: правка стёрла бы их"
CoreError unwritable_page_error();

// Whether rewriting the contents that hold the objects `object_indices` of
// the open page `page` (page `page_index` of `document`) keeps what the page
// shows; one trial for all of them. Objects the writer leaves out may go
// when the page drawn without them looks the same (text in glyphs without
// ink, say). Pages without pictures, shadings and Type3 text pass at once;
// others are tried on a copy of the page in a scratch document, leaving
// `document` untouched. unwritable_page_error() when the page would change
// or its objects could no longer be told apart; an engine failure during
// the trial is answered as itself (Pdfium). Call with the PDFium lock held.
std::expected<void, CoreError> check_regeneration_keeps_objects(
    const PdfiumLock& lock, const LoadedDocument& document, FPDF_PAGE page, std::uint32_t page_index,
    std::span<const std::uint32_t> object_indices);

// For page `page_index` of `document` when a live edit keeps it loaded: for
// each of its object indices, the index the same object has when the page's
// content is read anew (as a saved copy reads it), or -1 for an object the
// content no longer holds (text that shows nothing). Nothing for a page that
// is not kept, whose indices are those of its content. Call with the PDFium
// lock held.
std::optional<std::vector<int>> stored_object_indices(const PdfiumLock& lock, const LoadedDocument& document,
                                                      std::uint32_t page_index);

// The same for one object.
inline std::expected<void, CoreError> check_regeneration_keeps_objects(const PdfiumLock& lock,
                                                                       const LoadedDocument& document,
                                                                       FPDF_PAGE page,
                                                                       std::uint32_t page_index,
                                                                       std::uint32_t object_index) {
  return check_regeneration_keeps_objects(lock, document, page, page_index,
                                          std::span<const std::uint32_t>(&object_index, 1));
}

}  // namespace tavorin::pdf
