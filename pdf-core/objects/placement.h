// Geometric changes of page objects: the transform they all go through,
// placing a new object on the page as displayed, and resizing an object's
// box about its lower-left corner. Coordinates are PDF points.
//
// Every operation takes the page that holds the object (`regenerate`): its
// content is regenerated once the change is made, so that the change belongs
// to the document and is what a later save writes. A caller that makes
// several changes and regenerates itself passes null. All are called with
// the PDFium lock held and the page open.
#pragma once

#include <expected>

#include "document/page_geometry.h"
#include "engine/pdfium_engine.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// How far setHidden moves an object up (and back down): far outside any page.
inline constexpr float kHiddenOffsetPt = 100000.0f;

// The largest size a new object (a picture's side, a text's point size)
// may be given: a page is at most 14,400 points a side, and far larger
// numbers end up in the page's content as figures other readers refuse.
inline constexpr float kMaxNewObjectSizePt = 100000.0f;

// Regenerates the page's content stream from its objects. Pdfium error when
// the engine refuses.
std::expected<void, CoreError> regenerate_page_content(const PdfiumApi& api, FPDF_PAGE page);

// Applies `matrix` to the object (FPDFPageObj_TransformF). Pdfium error when
// the engine refuses the transform or the regeneration.
std::expected<void, CoreError> transform_page_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                     FPDF_PAGEOBJECT object, const FS_MATRIX& matrix);

// Moves a newly created object of the page so that the lower-left corner of
// its box, as displayed, lies at (x, y) measured from the displayed
// lower-left corner of the visible area. On a rotated page the object is
// first turned about its box centre, counter-clockwise by the rotation, so
// that it reads upright. Unsupported "положение должно быть конечным числом"
// for a non-finite x or y (nothing changed); Pdfium error when the box cannot
// be read or the engine refuses a step (earlier steps stay applied).
std::expected<void, CoreError> place_new_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                const PageFrame& frame, FPDF_PAGEOBJECT object, float x,
                                                float y);

// Scales the object so that its box becomes width x height points, its
// lower-left corner fixed; a side thinner than 1.1920929e-7 keeps its size.
// Unsupported "размер должен быть больше нуля: {side} = {value}" for a
// wanted side that is not finite, or whose scale factor would be zero,
// negative or not finite (nothing changed); Pdfium error when the box
// cannot be read or the engine refuses a step.
std::expected<void, CoreError> resize_page_object(const PdfiumApi& api, FPDF_PAGE regenerate,
                                                  FPDF_PAGEOBJECT object, float width, float height);

}  // namespace tavorin::pdf
