// Boxes of page objects: the corners the engine reports for an object, the
// axis-aligned box around them, and the comparisons with a rectangle.
#pragma once

#include <array>
#include <optional>

#include "engine/pdfium_engine.h"
#include "geometry/matrix.h"
#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

using ObjectCorners = std::array<FS_POINTF, 4>;

// The four corners of an object: its possibly rotated box for text and image
// objects (FPDFPageObj_GetRotatedBounds), its plain bounds for the other
// kinds. Nothing when the engine cannot tell, or for an object type outside
// the known ones. The coordinates are those of the object's container: page
// space for objects on the page, the form's space for objects inside a form.
// Call with the PDFium lock held.
std::optional<ObjectCorners> page_object_corners(const PdfiumApi& api, FPDF_PAGEOBJECT object);

// The box around `page_object_corners`.
std::optional<PdfRect> page_object_bounds(const PdfiumApi& api, FPDF_PAGEOBJECT object);

// The box around `corners`.
PdfRect box_around(const ObjectCorners& corners);

// The corners carried through `matrix`, in the engine's precision.
ObjectCorners transform_corners(const ObjectCorners& corners, const EngineMatrix& matrix);

// Overlap with positive area: boxes that only touch an edge do not overlap.
bool overlaps_strictly(const PdfRect& box, const PdfRect& rect);

// The box lies within the rectangle, its edges included.
bool lies_within(const PdfRect& box, const PdfRect& rect);

}  // namespace tavorin::pdf
