// Opening a page for the length of one operation, and the page origin that
// every coordinate answered to the page is measured from.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "document/owned_document.h"
#include "engine/handles.h"
#include "errors/core_error.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

// Opens page `index` after checking it against the page count (an index at
// or past the count is an engine page failure; a page below the count that
// the engine cannot load is unreadable_page_error). Closed when the handle goes.
// Call with the PDFium lock held.
std::expected<PagePtr, CoreError> open_page(const PdfiumLock& lock, const LoadedDocument& document,
                                            std::uint32_t index);

// Opens page `index` only to read it (its boxes, its rotation): a page a
// session or a live edit holds is lent, any other is loaded and closed with
// the handle, so reading every page of a long document never keeps them all
// in memory. Failures as open_page.
std::expected<PagePtr, CoreError> open_page_to_read(const PdfiumLock& lock, const LoadedDocument& document,
                                                    std::uint32_t index);

// Opens page `index` of an open document for a live edit: the page stays
// loaded until the document closes (LoadedDocument::keep_page_loaded), so
// its object indices never move. Failures as open_page.
std::expected<PagePtr, CoreError> open_page_to_edit(const PdfiumLock& lock, LoadedDocument& document,
                                                    std::uint32_t index);

// A page the document has but the engine cannot load (its dictionary is
// damaged): Malformed naming the page from 1, "страница 2 повреждена, её не
// удаётся прочитать".
CoreError unreadable_page_error(std::uint32_t index);

// The error for a page an operation could not open: `open_failure` itself
// when the page is unreadable, else NoSuchPage with `index` and `count`.
CoreError missing_page_error(const CoreError& open_failure, std::uint32_t index, std::uint32_t count);

// The page count, a negative engine answer taken as 0. Call with the lock held.
std::uint32_t page_count(const PdfiumLock& lock, const LoadedDocument& document);

// NoSuchPage for `index` with the document's page count, for operations
// that answer any page they cannot open that way. Call with the lock held.
CoreError no_such_page_error(const PdfiumLock& lock, const LoadedDocument& document, std::uint32_t index);

// Opens page `index` for an operation that names the page: an unreadable
// page is unreadable_page_error, any other failure, an index at or past the
// count included, is NoSuchPage with the index and the page count (a
// negative count taken as 0). Call with the PDFium lock held.
std::expected<PagePtr, CoreError> open_page_or_no_such_page(const PdfiumLock& lock,
                                                            const LoadedDocument& document,
                                                            std::uint32_t index);

// The page's visible area in PDF user space, normalised: its CropBox cut
// down to its MediaBox (the MediaBox when it has no CropBox), each box its
// own or inherited from the page tree, as the engine renders and sizes the
// page. Nothing when the engine cannot answer for the page.
std::optional<PdfRect> visible_page_box(const PdfiumApi& api, FPDF_PAGE page);

// The lower-left corner of the page's visible area in PDF user space (the
// larger of the MediaBox's and the CropBox's smaller x and smaller y, boxes
// inherited from the page tree included); when the engine cannot answer,
// the page's own boxes are read, and (0, 0) when neither can be.
struct PageOrigin {
  float x = 0;
  float y = 0;
};
PageOrigin page_origin(const PdfiumApi& api, FPDF_PAGE page);

}  // namespace tavorin::pdf
