// Building an image page object from RGBA pixels.
#pragma once

#include <expected>

#include "document/owned_document.h"
#include "engine/handles.h"
#include "errors/core_error.h"
#include "pictures/decoded_picture.h"

namespace tavorin::pdf {

// A new image object of `document`, on no page yet, holding `picture` as a
// bitmap (its alpha becomes the image's transparency; colours are not
// premultiplied) and scaled so that it covers `width_pt` × `height_pt`
// points with its lower-left corner at (0, 0) of page space, the picture's
// top row at the top. The picture is only read.
//
// Fails, with the object destroyed and the bitmap released, when the engine
// refuses the object, the bitmap or the attachment, when a side exceeds
// 2147483647 pixels, or when the pixel bytes (whole groups of four) do not
// fill the bitmap exactly. The caller converts the failure. Call with the
// PDFium lock held.
std::expected<PageObjectPtr, EngineFailure> image_object_from_pixels(const PdfiumLock& lock,
                                                                     const LoadedDocument& document,
                                                                     const pictures::DecodedPicture& picture,
                                                                     float width_pt, float height_pt);

}  // namespace tavorin::pdf
