/*
 * Reads page objects' corners and boxes from the engine, and compares boxes with rectangles.
 * page_object_bounds reduces page_object_corners to the box around them with box_around.
 * transform_corners maps the same four-corner form through a matrix.
 */
#include "objects/object_bounds.h"

#include <algorithm>

#include "engine/pdfium_types.h"

namespace tavorin::pdf {

namespace ec = engine_const;

// Text and image objects take the engine's rotated quadrilateral, so a turned glyph run keeps its
// true corners. Every other kind takes its plain bounds, turned into four corners.
std::optional<ObjectCorners> page_object_corners(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const int type = api.FPDFPageObj_GetType(object);
  // The unknown type is inside this range, so it falls through to the plain bounds.
  if (type < ec::kPageObjUnknown || type > ec::kPageObjForm) return std::nullopt;
  if (type == ec::kPageObjText || type == ec::kPageObjImage) {
    FS_QUADPOINTSF quad{};
    if (!api.FPDFPageObj_GetRotatedBounds(object, &quad)) return std::nullopt;
    return ObjectCorners{{{quad.x1, quad.y1}, {quad.x2, quad.y2}, {quad.x3, quad.y3}, {quad.x4, quad.y4}}};
  }
  float left = 0, bottom = 0, right = 0, top = 0;
  if (!api.FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top)) return std::nullopt;
  // Corners run lower-left, lower-right, upper-right, upper-left.
  return ObjectCorners{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
}

std::optional<PdfRect> page_object_bounds(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const auto corners = page_object_corners(api, object);
  if (!corners) return std::nullopt;
  return box_around(*corners);
}

PdfRect box_around(const ObjectCorners& corners) {
  // Seeding from the first corner keeps the box from starting inverted. Example: corners (0,0),
  // (10,5), (8,12), (-2,7) give left -2, right 10, bottom 0, top 12.
  PdfRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const FS_POINTF& corner : corners) {
    box.left = std::min(box.left, corner.x);
    box.right = std::max(box.right, corner.x);
    box.bottom = std::min(box.bottom, corner.y);
    box.top = std::max(box.top, corner.y);
  }
  return box;
}

// Each corner is mapped on its own, so the result may be a turned quadrilateral; box_around gives
// its box.
ObjectCorners transform_corners(const ObjectCorners& corners, const EngineMatrix& m) {
  ObjectCorners out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const auto [x, y] = m.apply(corners[i].x, corners[i].y);
    out[i] = {x, y};
  }
  return out;
}

bool overlaps_strictly(const PdfRect& box, const PdfRect& rect) {
  // A box whose right is 10 and a rectangle whose left is 10 share only an edge and give false.
  return box.left < rect.right && box.right > rect.left && box.bottom < rect.top && box.top > rect.bottom;
}

bool lies_within(const PdfRect& box, const PdfRect& rect) {
  return rect.left <= box.left && box.right <= rect.right && rect.bottom <= box.bottom && box.top <= rect.top;
}

}  // namespace tavorin::pdf
