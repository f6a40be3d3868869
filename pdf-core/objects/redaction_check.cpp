#include "objects/redaction_check.h"

#include <algorithm>
#include <utility>

#include "document/page_access.h"
#include "engine/engine_matrix.h"
#include "objects/paintable_picture.h"

namespace tavorin::pdf {

namespace ec = engine_const;

PdfRect displayed_area_to_page(const PageFrame& frame, const DisplayedArea& area) {
  const float X = area.x * frame.displayed_width();
  const float Y = area.y * frame.displayed_height();
  // std::max keeps a NaN size as NaN: it compares false either way.
  const float Ws = std::max(area.width * frame.displayed_width(), 0.0f);
  const float Hs = std::max(area.height * frame.displayed_height(), 0.0f);
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  const float W = frame.width;
  const float H = frame.height;
  PdfRect rect;
  switch (frame.rotation_deg) {
    case 90: rect = {ox + W - Y - Hs, oy + X, ox + W - Y, oy + X + Ws}; break;
    case 180: rect = {ox + W - X - Ws, oy + H - Y - Hs, ox + W - X, oy + H - Y}; break;
    case 270: rect = {ox + Y, oy + H - X - Ws, ox + Y + Hs, oy + H - X}; break;
    default: rect = {ox + X, oy + Y, ox + X + Ws, oy + Y + Hs}; break;
  }
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.bottom > rect.top) std::swap(rect.bottom, rect.top);
  return rect;
}

bool form_has_object_in_rect(const PdfiumApi& api, FPDF_PAGEOBJECT form, const PdfRect& rect,
                             const EngineMatrix& page_from_parent, std::uint8_t depth, FPDF_PAGE page,
                             FilePictures* file) {
  if (depth > kDeepestSearchedForm || api.FPDFPageObj_GetType(form) != ec::kPageObjForm) return false;
  FS_MATRIX form_matrix{1, 0, 0, 1, 0, 0};
  if (!api.FPDFPageObj_GetMatrix(form, &form_matrix)) form_matrix = {1, 0, 0, 1, 0, 0};
  const EngineMatrix page_from_form = engine_matrix(form_matrix).then(page_from_parent);

  const int count = api.FPDFFormObj_CountObjects(form);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT child = api.FPDFFormObj_GetObject(form, static_cast<unsigned long>(i));
    if (!child) continue;
    const auto corners = page_object_corners(api, child);
    if (!corners) continue;
    if (!overlaps_strictly(box_around(transform_corners(*corners, page_from_form)), rect)) continue;
    const int type = api.FPDFPageObj_GetType(child);
    // Text is taken out of the forms a cover follows, down to its deepest.
    if (type == ec::kPageObjText && depth > kDeepestCoveredText) return true;
    // A picture is painted out in the forms a cover follows, when the save reads it.
    if (type == ec::kPageObjImage &&
        (depth > kDeepestCoveredText || !page || !picture_paintable(api, page, child, file))) {
      return true;
    }
    if (type == ec::kPageObjShading) return true;
    if (type == ec::kPageObjForm &&
        form_has_object_in_rect(api, child, rect, page_from_form, static_cast<std::uint8_t>(depth + 1), page,
                                file)) {
      return true;
    }
  }
  return false;
}

std::expected<bool, CoreError> redaction_blocked(const OwnedDocument& owned, std::uint32_t page_index,
                                                 const DisplayedArea& area) {
  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  auto page = open_page_or_no_such_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());
  const PdfRect rect = displayed_area_to_page(page_geometry(api, page->get()), area);
  // The pictures' own dictionaries, and the page's own inline pictures,
  // read from the file the document was opened from.
  FilePictures file(owned, page_index);

  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page->get(), i);
    if (!object) break;
    const int type = api.FPDFPageObj_GetType(object);
    const auto box = page_object_bounds(api, object);
    switch (type) {
      case ec::kPageObjForm:
        // A form the cover removes (wholly inside) takes its content along;
        // one wholly outside has none under the area. A form whose box
        // cannot be read is never removed, so its content is searched like
        // a straddling one.
        if (box && (lies_within(*box, rect) || !overlaps_strictly(*box, rect))) continue;
        if (form_has_object_in_rect(api, object, rect, {}, 0, page->get(), &file)) return true;
        break;
      case ec::kPageObjImage:
        // A picture reaching past the area is painted out under it when
        // the save reads it, and kept whole otherwise.
        if (box && overlaps_strictly(*box, rect) && !lies_within(*box, rect) &&
            !picture_paintable(api, page->get(), object, &file)) {
          return true;
        }
        break;
      case ec::kPageObjShading:
        // The engine cannot write a page with a shading again, so a cover
        // there takes nothing away.
        if (box && overlaps_strictly(*box, rect)) return true;
        break;
      default: break;
    }
  }
  // An inline picture the save cannot cut, which the engine may not even
  // draw (nor what follows it) while other readers do: not even one wholly
  // under the area is sure to leave.
  for (const PdfRect& box : file.unreadable_inline_pictures()) {
    if (overlaps_strictly(box, rect)) return true;
  }
  return false;
}

}  // namespace tavorin::pdf
