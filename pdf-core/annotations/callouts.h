// Callouts of an edit plan: text boxes with an optional arrow.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Adds every callout of `callouts` to its output page, in list order.
// Call with the PDFium lock held; the first failing item ends the call.
std::expected<void, CoreError> add_callout(const PdfiumLock& lock, LoadedDocument& document,
                                           std::span<const Callout> callouts);

}  // namespace tavorin::pdf
