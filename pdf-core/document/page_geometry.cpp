/*
 * Reads a page's frame: its origin, its rotation in degrees, and its size before that rotation.
 */
#include "document/page_geometry.h"

namespace tavorin::pdf {

PageFrame page_geometry(const PdfiumApi& api, FPDF_PAGE page) {
  PageFrame frame;
  frame.origin = page_origin(api, page);
  const int quarter_turns = api.FPDFPage_GetRotation(page);
  frame.rotation_deg = (quarter_turns >= 0 && quarter_turns <= 3) ? quarter_turns * 90 : 0;
  const float displayed_width = api.FPDF_GetPageWidthF(page);
  const float displayed_height = api.FPDF_GetPageHeightF(page);
  // The engine answers width and height as displayed, so a quarter turn swaps them back: a 600 by
  // 800 page turned 90 answers 800 by 600, and the frame keeps width 600 and height 800.
  frame.width = frame.turned_sideways() ? displayed_height : displayed_width;
  frame.height = frame.turned_sideways() ? displayed_width : displayed_height;
  return frame;
}

}  // namespace tavorin::pdf
