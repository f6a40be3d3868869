// Whether the save paints out what a cover hides of a picture: the saved
// file gives the covered page a copy of the picture with the pixels under
// the cover painted white, when it can read the picture's samples. What it
// cannot read stays whole in the file, and the check before saving warns
// of it.
#pragma once

#include "engine/pdfium_engine.h"

namespace tavorin::pdf {

// Whether the picture `image` of the open page `page` is stored as the
// save reads it: unfiltered or deflated, 8 bits a component, in grey, RGB,
// CMYK or an ICC profile of 1, 3 or 4 components; or JPEG in grey or RGB.
// Not a stencil mask. Call with the PDFium lock held.
bool picture_paintable(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT image);

}  // namespace tavorin::pdf
