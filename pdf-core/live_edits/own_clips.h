// A picture or drawing cropped by a frame of its own (a word processor's
// drawing, a web page's rounded picture as Chromium prints it) takes that
// frame along when it is moved or resized, in the page the window shows as
// in the saved file: an object's clip is its own when it holds a path that
// neither object beside it is clipped by.
#pragma once

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// Whether object `index` of `page` (not text) is clipped by a path of its own.
bool has_own_clip(const PdfiumApi& api, FPDF_PAGE page, int index);

// Moves the clip of `object` by `change` (page space), as the object was.
void move_clip_with_object(const PdfiumApi& api, FPDF_PAGEOBJECT object, const FS_MATRIX& change);

}  // namespace tavorin::pdf
