// Whether the save paints out what a cover hides of a picture: the saved
// file gives the covered page a copy of the picture with the pixels under
// the cover painted white, when it can read the picture's samples. What it
// cannot read stays whole in the file, and the check before saving warns
// of it.
#pragma once

#include "engine/pdfium_engine.h"
#include "objects/file_pictures.h"

namespace tavorin::pdf {

// Whether the save paints out the covered pixels of the picture `image` of
// the open page `page`: asked of the picture's own dictionary in the file
// (see FilePictures) when `file` finds it there. A picture the file does
// not hold (made in memory) is judged by what the engine tells of it:
// unfiltered or deflated (with or without a PNG or TIFF predictor), 1, 2,
// 4, 8 or 16 bits a component, in any colour space but a Pattern (a
// palette too); or JPEG in grey or RGB. Call with the PDFium lock held.
bool picture_paintable(const PdfiumApi& api, FPDF_PAGE page, FPDF_PAGEOBJECT image,
                       FilePictures* file = nullptr);

}  // namespace tavorin::pdf
