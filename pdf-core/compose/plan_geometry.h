// The page geometry that the plan steps share: the page frame that plan
// fractions are measured against (object boxes and resizing are in objects/).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "document/core_error.h"
#include "document/page_access.h"
#include "engine/pdfium_engine.h"
#include "objects/object_bounds.h"
#include "objects/placement.h"

namespace tavorin::pdf {

// r: rotation in degrees (0 for an engine answer outside 0..3); shown_w/h:
// the displayed size (engine page width/height); width/height: unturned;
// origin: the visible area's lower-left corner.
struct PlanPageFrame {
  int rotation_deg = 0;
  float shown_width = 0;
  float shown_height = 0;
  float width = 0;
  float height = 0;
  PageOrigin origin;
};
PlanPageFrame read_plan_page_frame(const PdfiumApi& api, FPDF_PAGE page);

}  // namespace tavorin::pdf

namespace tavorin::pdf {

// A rectangle in unturned page space (points).
struct PageRect {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// How a plan rectangle is sized before it is placed.
struct PlanRectRules {
  float min_side = 0.5f;        // markups 0.5 point, annotations 1 point
  bool guard_tiny_page = false;  // annotations: divide by at least one point
  bool fixed_20pt = false;       // notes: a 20 x 20 point box whatever the size
};

// Maps a rectangle given as fractions of the displayed page (lower-left
// corner x, y; size w, h) into unturned page space for any page rotation.
PageRect place_plan_rect(const PlanPageFrame& frame, float x, float y, float w, float h, PlanRectRules rules);

// A plan opacity as an 8-bit alpha: clamped to 0..1, times 255, rounded half away from zero.
std::uint8_t opacity_to_alpha(float opacity);

}  // namespace tavorin::pdf
