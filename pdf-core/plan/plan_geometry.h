// The page geometry that the plan steps share: the page frame that plan
// fractions are measured against (object boxes and resizing are in objects/).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "document/page_access.h"
#include "document/page_geometry.h"
#include "engine/pdfium_engine.h"
#include "errors/core_error.h"
#include "objects/object_bounds.h"
#include "objects/placement.h"

namespace tavorin::pdf {

// The page frame as the plan steps use it (read through page_geometry):
// r: rotation in degrees; shown_width/height: the displayed size;
// width/height: unturned; origin: the visible area's lower-left corner.
struct PlanPageFrame {
  int rotation_deg = 0;
  float shown_width = 0;
  float shown_height = 0;
  float width = 0;
  float height = 0;
  PageOrigin origin;
};
PlanPageFrame read_plan_page_frame(const PdfiumApi& api, FPDF_PAGE page);

// How a plan rectangle is sized before it is placed.
struct PlanRectRules {
  float min_side = 0.5f;         // markups 0.5 point, annotations 1 point
  bool guard_tiny_page = false;  // annotations: divide by at least one point
  bool fixed_20pt = false;       // notes: a 20 x 20 point box whatever the size
};

// Maps a rectangle given as fractions of the displayed page (lower-left
// corner x, y; size w, h) into unturned page space (points) for any page rotation.
PdfRect place_plan_rect(const PlanPageFrame& frame, float x, float y, float w, float h, PlanRectRules rules);

// A placed rectangle as the page shows it: its displayed lower-left corner
// in unturned page space, the unturned directions of the displayed x and y
// axes, and its displayed width and height. Marks drawn in this frame (an
// underline along the displayed bottom edge) follow the page's rotation.
struct ShownFrame {
  float x = 0;  // displayed lower-left corner
  float y = 0;
  float ux = 1;  // displayed x axis
  float uy = 0;
  float vx = 0;  // displayed y axis
  float vy = 1;
  float width = 0;  // displayed
  float height = 0;

  // The point s along the displayed x axis and t along the displayed y axis.
  float at_x(float s, float t) const { return x + s * ux + t * vx; }
  float at_y(float s, float t) const { return y + s * uy + t * vy; }
};
ShownFrame shown_frame(const PdfRect& rect, int rotation_deg);

}  // namespace tavorin::pdf
