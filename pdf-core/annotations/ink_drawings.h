// Freehand ink drawings of an edit plan, written as ink annotations.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Adds every ink of `inks` to its output page, in list order.
// Call with the PDFium lock held; the first failing item ends the call.
std::expected<void, CoreError> add_ink(const PdfiumLock& lock, LoadedDocument& document,
                                       std::span<const Ink> inks);

}  // namespace tavorin::pdf
