#include "objects/object_bounds.h"

#include <algorithm>

#include "engine/pdfium_types.h"

namespace tavorin::pdf {

namespace ec = engine_const;

std::optional<ObjectCorners> page_object_corners(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const int type = api.FPDFPageObj_GetType(object);
  if (type < ec::kPageObjUnknown || type > ec::kPageObjForm) return std::nullopt;
  if (type == ec::kPageObjText || type == ec::kPageObjImage) {
    FS_QUADPOINTSF quad{};
    if (!api.FPDFPageObj_GetRotatedBounds(object, &quad)) return std::nullopt;
    return ObjectCorners{{{quad.x1, quad.y1}, {quad.x2, quad.y2}, {quad.x3, quad.y3}, {quad.x4, quad.y4}}};
  }
  float left = 0, bottom = 0, right = 0, top = 0;
  if (!api.FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top)) return std::nullopt;
  return ObjectCorners{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
}

std::optional<ObjectBox> page_object_bounds(const PdfiumApi& api, FPDF_PAGEOBJECT object) {
  const auto corners = page_object_corners(api, object);
  if (!corners) return std::nullopt;
  return box_around(*corners);
}

ObjectBox box_around(const ObjectCorners& corners) {
  ObjectBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const FS_POINTF& corner : corners) {
    box.min_x = std::min(box.min_x, corner.x);
    box.max_x = std::max(box.max_x, corner.x);
    box.min_y = std::min(box.min_y, corner.y);
    box.max_y = std::max(box.max_y, corner.y);
  }
  return box;
}

ObjectCorners transform_corners(const ObjectCorners& corners, const FS_MATRIX& m) {
  ObjectCorners out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const FS_POINTF p = corners[i];
    out[i] = {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
  }
  return out;
}

FS_MATRIX concat_matrices(const FS_MATRIX& m, const FS_MATRIX& n) {
  return {m.a * n.a + m.b * n.c,       m.a * n.b + m.b * n.d,
          m.c * n.a + m.d * n.c,       m.c * n.b + m.d * n.d,
          m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

bool overlaps_strictly(const ObjectBox& box, const PdfRect& rect) {
  return box.min_x < rect.right && box.max_x > rect.left && box.min_y < rect.top &&
         box.max_y > rect.bottom;
}

bool lies_within(const ObjectBox& box, const PdfRect& rect) {
  return rect.left <= box.min_x && box.max_x <= rect.right && rect.bottom <= box.min_y &&
         box.max_y <= rect.top;
}

}  // namespace tavorin::pdf
