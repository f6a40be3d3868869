// Page numbers of an edit plan, written in Helvetica on the numbered pages.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "plan/edit_plan.h"
#include "errors/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// Writes the page numbers on the pages from..to of the output (page_count = planned pages).
// Call with the PDFium lock held; the first failing item ends the call.
std::expected<void, CoreError> number_pages(const PdfiumLock& lock, LoadedDocument& document, const Numbering& numbering, std::uint64_t page_count);

}  // namespace tavorin::pdf
