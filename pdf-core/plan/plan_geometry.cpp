/*
 * Turns plan fractions into rectangles in page space. read_plan_page_frame reads a page's
 * rotation, displayed size, unturned size and visible origin once. place_plan_rect scales a
 * fractional rectangle by the displayed size and turns it back for the page's rotation.
 * shown_frame gives, for a placed rectangle, its displayed corner and axes, so marks follow the
 * rotation. The frame has to be read first and passed to place_plan_rect, and shown_frame needs
 * the same rotation that placed the rectangle.
 */
#include "plan/plan_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavorin::pdf {

PlanPageFrame read_plan_page_frame(const PdfiumApi& api, FPDF_PAGE page) {
  const PageFrame frame = page_geometry(api, page);
  return {frame.rotation_deg, frame.displayed_width(), frame.displayed_height(), frame.width, frame.height,
          frame.origin};
}

PdfRect place_plan_rect(const PlanPageFrame& frame, float x, float y, float w, float h, PlanRectRules rules) {
  const float dw = frame.shown_width;
  const float dh = frame.shown_height;
  // std::max(a, b) keeps a NaN in `a`, as a side that is not a number must stay one.
  float sw = rules.fixed_20pt ? 20.0f : std::max(w * dw, rules.min_side);
  float sh = rules.fixed_20pt ? 20.0f : std::max(h * dh, rules.min_side);
  // With the guard, a page less than one point wide scales the side down instead of leaving it as
  // it is. For example, dw 0.5 and sw 1 give 1 / 1 * 0.5 = 0.5, while without the guard sw / dw *
  // dw gives sw back.
  const float div_w = rules.guard_tiny_page ? std::max(dw, 1.0f) : dw;
  const float div_h = rules.guard_tiny_page ? std::max(dh, 1.0f) : dh;
  sw = std::max(sw / div_w * dw, 0.0f);
  sh = std::max(sh / div_h * dh, 0.0f);
  const float px = x * dw;
  const float py = y * dh;
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  float X = 0, Y = 0, W = 0, H = 0;
  // At 90 degrees, take a 600 x 800 unturned page shown as 800 x 600, with x 0.1, y 0.2, w 0.1 and
  // h 0.1. These give px 80, py 120, sw 80 and sh 60, so X = 600 - 120 - 60 = 420, Y = 80, W = 60
  // and H = 80.
  switch (frame.rotation_deg) {
    case 90: X = ox + frame.width - py - sh, Y = oy + px, W = sh, H = sw; break;
    case 180: X = ox + frame.width - px - sw, Y = oy + frame.height - py - sh, W = sw, H = sh; break;
    case 270: X = ox + py, Y = oy + frame.height - px - sw, W = sh, H = sw; break;
    // Rotation 0 and any angle other than 90, 180 or 270 are placed unturned.
    default: X = ox + px, Y = oy + py, W = sw, H = sh; break;
  }
  // Ordering the corners with min and max gives left <= right and bottom <= top whatever the signs
  // of W and H.
  return {std::min(X, X + W), std::min(Y, Y + H), std::max(X, X + W), std::max(Y, Y + H)};
}

ShownFrame shown_frame(const PdfRect& r, int rotation_deg) {
  // At 90 degrees the displayed lower-left corner is the unturned (right, bottom). Displayed x
  // points up (0, 1), displayed y points left (-1, 0), and the displayed width is the unturned
  // height.
  switch (rotation_deg) {
    case 90: return {r.right, r.bottom, 0, 1, -1, 0, r.height(), r.width()};
    case 180: return {r.right, r.top, -1, 0, 0, -1, r.width(), r.height()};
    case 270: return {r.left, r.top, 0, -1, 1, 0, r.height(), r.width()};
    default: return {r.left, r.bottom, 1, 0, 0, 1, r.width(), r.height()};
  }
}

}  // namespace tavorin::pdf
