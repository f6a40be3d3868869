// Whether covering an area of a page would leave something it covers in the
// file. A cover blanks the page's own text objects under it, removes the
// objects lying wholly inside it and the annotations and form widgets it
// overlaps, and paints out what it hides of the pictures it reaches that
// the save can read (see picture_paintable); it cannot take away another
// picture that reaches past the area, a shading (the engine cannot write a
// page holding one again), or shadings inside a form XObject that reaches
// past the area, nor text and pictures nested in forms deeper than a cover
// follows. Text and pictures in the forms it follows leave the file with
// the cover.
#pragma once

#include <cstdint>
#include <expected>

#include "document/owned_document.h"
#include "document/page_geometry.h"
#include "errors/core_error.h"
#include "objects/file_pictures.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

// An area given as fractions of the page as displayed (its rotation
// applied), from the displayed lower-left corner, y upwards (fractions, not
// points: `displayed_area_to_page` makes the PdfRect).
struct DisplayedArea {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The area in the page's unrotated space, absolute PDF points, with
// left <= right and bottom <= top. A negative size counts as 0.
PdfRect displayed_area_to_page(const PageFrame& frame, const DisplayedArea& area);

// Forms are searched to this depth (0 for a form lying on the page).
inline constexpr std::uint8_t kDeepestSearchedForm = 31;
// A cover takes text out of forms down to this depth (eight levels); the
// text of deeper forms stays in the file.
inline constexpr std::uint8_t kDeepestCoveredText = 7;

// Whether the form XObject `form`, at nesting `depth`, holds a picture the
// save leaves whole or a shading object, or text nested deeper than a cover
// follows (directly or
// in forms nested in it), that overlaps `rect` strictly: what a cover
// would leave in the file. The
// boxes of the form's children are in the form's own space, so each is
// carried to page space through `page_from_parent` (the product of the
// matrices of the forms around `form`; identity for a form on the page)
// and the form's own matrix before it is compared with the page-space
// `rect`. A picture the save paints out (read through `page`, the open
// page; without it, none is) does not count. No for an object that is not
// a form or a depth past kDeepestSearchedForm. Pictures are asked of in
// `file` (see picture_paintable) when given. Call with the PDFium lock
// held and the page open.
bool form_has_object_in_rect(const PdfiumApi& api, FPDF_PAGEOBJECT form, const PdfRect& rect,
                             const EngineMatrix& page_from_parent, std::uint8_t depth,
                             FPDF_PAGE page = nullptr, FilePictures* file = nullptr);

// Whether a cover over `area` of page `page_index` would leave something in
// the file: true when a picture reaching past the area that the save
// leaves whole or a shading lies under it, or a form XObject of the page
// that the cover would not remove holds such a picture, a shading or too
// deeply nested text under the area. NoSuchPage when the page cannot be
// opened. Only reads. Takes the PDFium lock itself; the caller holds the registry mutex.
std::expected<bool, CoreError> redaction_blocked(const OwnedDocument& document, std::uint32_t page_index,
                                                 const DisplayedArea& area);

}  // namespace tavorin::pdf
