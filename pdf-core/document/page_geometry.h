// The frame of a page: where its visible area starts, its size before and
// after its own rotation, and that rotation. Every placement on the page as
// it is displayed works from it.
#pragma once

#include "document/page_access.h"

namespace tavorin::pdf {

struct PageFrame {
  PageOrigin origin;     // lower-left corner of the visible area, PDF points
  float width = 0;       // unrotated width (W), points
  float height = 0;      // unrotated height (H), points
  int rotation_deg = 0;  // clockwise display rotation: 0, 90, 180 or 270

  bool turned_sideways() const { return rotation_deg == 90 || rotation_deg == 270; }
  // The size as displayed, the rotation applied.
  float displayed_width() const { return turned_sideways() ? height : width; }
  float displayed_height() const { return turned_sideways() ? width : height; }
};

// Reads the frame of an open page: origin from `page_origin`, rotation from
// FPDFPage_GetRotation (an answer outside 0..3 counts as 0), and the engine's
// displayed width and height exchanged back for 90 and 270. Never fails.
// Call with the PDFium lock held.
PageFrame page_geometry(const PdfiumApi& api, FPDF_PAGE page);

}  // namespace tavorin::pdf
