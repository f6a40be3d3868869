// Crop of an edit plan: each page's visible box inside its margins or around its content.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

class CoverRewrites;
class PageOverlays;

// Sets the crop box of the pages from..to of the output (page_count = planned pages).
// A crop by content measures, besides the page's objects, the overlays of
// `drawn_over` (null: none) that will be drawn over the page, but neither
// covers' boxes nor the objects `covers` (null: none) says the covers leave
// nothing of.
// Call with the PDFium lock held; the first failing item ends the call.
std::expected<void, CoreError> crop_pages(const PdfiumLock& lock, LoadedDocument& document, const Crop& crop,
                                          std::uint64_t page_count, const PageOverlays* drawn_over = nullptr,
                                          const CoverRewrites* covers = nullptr);

}  // namespace tavorin::pdf
