// The engine writes a page's content anew from its objects after an edit,
// but it cannot write every kind of object: pictures stored inline in the
// content and shadings painted with "sh" are left out, so they would vanish
// from the page (and the objects after them would change index). Before an
// existing object is edited, this check makes sure the regeneration keeps
// everything the page shows.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "document/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// "на странице есть встроенные картинки или заливки, которые PDFium не может
// записать заново: правка стёрла бы их"
CoreError unwritable_page_error();

// Whether rewriting the contents that hold the objects `object_indices` of
// the open page `page` (page `page_index` of `document`) keeps every object
// of the page; one trial for all of them. Pages without pictures and shadings pass at once; others are tried
// on a copy of the page in a scratch document, leaving `document` untouched.
// Malformed unwritable_page_error() when something would be lost. Call with
// the PDFium lock held.
std::expected<void, CoreError> check_regeneration_keeps_objects(const PdfiumLock& lock,
                                                                const LoadedDocument& document,
                                                                FPDF_PAGE page, std::uint32_t page_index,
                                                                std::span<const std::uint32_t> object_indices);

// The same for one object.
inline std::expected<void, CoreError> check_regeneration_keeps_objects(const PdfiumLock& lock,
                                                                       const LoadedDocument& document,
                                                                       FPDF_PAGE page, std::uint32_t page_index,
                                                                       std::uint32_t object_index) {
  return check_regeneration_keeps_objects(lock, document, page, page_index,
                                          std::span<const std::uint32_t>(&object_index, 1));
}

}  // namespace tavorin::pdf
