// Stamps of an edit plan: pictures of the signature set (handwritten
// signatures, typed text and watermarks the page rendered) placed on output
// pages as image objects in the page content, not as annotations.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <utility>

#include "compose/page_overlays.h"
#include "document/owned_document.h"
#include "errors/core_error.h"
#include "plan/edit_plan.h"
#include "signature/extracted_signature.h"

namespace tavorin::pdf {

// Places `signature`'s picture on page `stamp.page` of `document`: its
// lower-left corner (before turning) at (x, y) and `width` of the shown
// page's width (at least 1 point), as high as the picture's aspect gives,
// turned clockwise by `rotation_deg` about its centre as seen on the shown
// page whatever the page's own rotation, its alpha multiplied by `opacity`
// (0..1; not a number counts as 1). The signature entry is only read.
//
// Fails with the engine's page error for a page index past the end (the
// document unchanged), Malformed "повреждённое изображение подписи" for
// pixels shorter than width × height × 4, and engine failures when the
// image or its insertion is refused. Call with the PDFium lock held.
std::expected<void, CoreError> add_image_stamp(const PdfiumLock& lock, LoadedDocument& document,
                                               const Stamp& stamp, const ExtractedSignature& signature);

// The pictures stamps share, by signature and opacity: a watermark on every
// page is one picture in the file.
using StampPictures = std::map<std::pair<std::uint32_t, float>, std::shared_ptr<const OverlayPicture>>;

// The stamp as an overlay on its page, placed as add_image_stamp places it;
// its picture at that opacity is made once in `pictures`. Same failures.
std::expected<void, CoreError> stamp_as_overlay(const PdfiumLock& lock, const LoadedDocument& document,
                                                const Stamp& stamp, const ExtractedSignature& signature,
                                                StampPictures& pictures, PageOverlays& overlays);

}  // namespace tavorin::pdf
