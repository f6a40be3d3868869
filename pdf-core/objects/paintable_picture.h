// Whether the save paints out what a cover hides of a picture: the saved
// file gives the covered page a copy of the picture with the pixels under
// the cover painted white, when it can read the picture's samples. What it
// cannot read stays whole in the file, and the check before saving warns
// of it.
#pragma once

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// Whether the picture `image` of the open page `page` is stored as the
// save reads it: unfiltered or deflated (with or without a PNG or TIFF
// predictor), 1, 2, 4, 8 or 16 bits a component, in any colour space but a
// Pattern (a palette too); or JPEG in grey or RGB. Not a stencil mask.
// Call with the PDFium lock held.
bool picture_paintable(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT image);

}  // namespace tavorin::pdf
