// Stamps of an edit plan: pictures of the signature set placed on output pages.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "compose/edit_plan.h"
#include "document/core_error.h"
#include "document/owned_document.h"

namespace tavorin::pdf {

// Places `signature`'s picture on the stamp's page as the stamp says.
// Call with the PDFium lock held; the first failing item ends the call.
std::expected<void, CoreError> add_image_stamp(const PdfiumLock& lock, LoadedDocument& document, const Stamp& stamp, const ExtractedSignature& signature);

}  // namespace tavorin::pdf
