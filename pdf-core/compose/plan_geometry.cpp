/*
 * Turns plan coordinates, given as fractions of the page as displayed, into rectangles in the
 * page's unrotated space. read_plan_page_frame reads the rotation, displayed size and origin of a
 * page once. place_plan_rect then uses that frame to size a rectangle and turn it back.
 * opacity_to_alpha converts a plan opacity into an 8-bit alpha.
 */
#include "compose/plan_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavorin::pdf {

PlanPageFrame read_plan_page_frame(const PdfiumApi& api, FPDF_PAGE page) {
  PlanPageFrame frame;
  const int quarter_turns = api.FPDFPage_GetRotation(page);
  // Any engine answer outside 0..3 counts as no rotation.
  frame.rotation_deg = (quarter_turns >= 0 && quarter_turns <= 3) ? quarter_turns * 90 : 0;
  frame.shown_width = api.FPDF_GetPageWidthF(page);
  frame.shown_height = api.FPDF_GetPageHeightF(page);
  // At 90 or 270 degrees the displayed width is the unrotated height, e.g. 612×792 turned 90 shows
  // 792×612.
  const bool sideways = frame.rotation_deg == 90 || frame.rotation_deg == 270;
  frame.width = sideways ? frame.shown_height : frame.shown_width;
  frame.height = sideways ? frame.shown_width : frame.shown_height;
  frame.origin = page_origin(api, page);
  return frame;
}

}  // namespace tavorin::pdf

namespace tavorin::pdf {

PageRect place_plan_rect(const PlanPageFrame& frame, float x, float y, float w, float h, PlanRectRules rules) {
  const float dw = frame.shown_width;
  const float dh = frame.shown_height;
  // std::max(a, b) keeps a NaN in `a`, as a side that is not a number must stay one.
  float sw = rules.fixed_20pt ? 20.0f : std::max(w * dw, rules.min_side);
  float sh = rules.fixed_20pt ? 20.0f : std::max(h * dh, rules.min_side);
  // For pages of at least one point the ratio is exactly 1; a 0.5 pt side halves the size.
  const float div_w = rules.guard_tiny_page ? std::max(dw, 1.0f) : dw;
  const float div_h = rules.guard_tiny_page ? std::max(dh, 1.0f) : dh;
  sw = std::max(sw / div_w * dw, 0.0f);
  sh = std::max(sh / div_h * dh, 0.0f);
  const float px = x * dw;
  const float py = y * dh;
  const float ox = frame.origin.x;
  const float oy = frame.origin.y;
  float X = 0, Y = 0, W = 0, H = 0;
  // E.g. 612×792 turned 90 (shown 792×612), origin 0, x=0.1, y=0.2, w=h=0.1: px=79.2, py=122.4,
  // sw=79.2, sh=61.2, giving X=428.4, Y=79.2, W=61.2, H=79.2.
  switch (frame.rotation_deg) {
    case 90:
      X = ox + frame.width - py - sh, Y = oy + px, W = sh, H = sw;
      break;
    case 180:
      X = ox + frame.width - px - sw, Y = oy + frame.height - py - sh, W = sw, H = sh;
      break;
    case 270:
      X = ox + py, Y = oy + frame.height - px - sw, W = sh, H = sw;
      break;
    default:
      X = ox + px, Y = oy + py, W = sw, H = sh;
      break;
  }
  // min and max put left at most right and bottom at most top.
  return {std::min(X, X + W), std::min(Y, Y + H), std::max(X, X + W), std::max(Y, Y + H)};
}

std::uint8_t opacity_to_alpha(float opacity) {
  // NaN counts as fully transparent; e.g. 0.5 gives 127.5, rounded to 128.
  const float clamped = std::clamp(std::isnan(opacity) ? 0.0f : opacity, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::clamp(std::round(clamped * 255.0f), 0.0f, 255.0f));
}

}  // namespace tavorin::pdf
