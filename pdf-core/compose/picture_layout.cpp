#include <algorithm>
#include <cmath>
#include <utility>

#include "compose/picture_to_pdf.h"

namespace tavorin::pdf {

namespace {

// Standard sheets, width × height in millimetres. A picture no longer than
// 842 points (297 mm) can match only these.
constexpr std::pair<int, int> kStandardSheets[] = {
    {216, 279}, {140, 216}, {203, 254}, {127, 203}, {210, 297}, {297, 210}, {148, 210}, {105, 148},
    {74, 105},  {52, 74},   {37, 52},   {26, 37},   {176, 250}, {125, 176}, {88, 125},  {62, 88},
    {44, 62},   {31, 44},   {162, 229}, {114, 162}, {81, 114},  {57, 81},   {40, 57},   {28, 40},
};

bool is_standard(int width_mm, int height_mm) {
  return std::find(std::begin(kStandardSheets), std::end(kStandardSheets), std::pair{width_mm, height_mm}) !=
         std::end(kStandardSheets);
}

// Whole millimetres, truncated, computed left to right in single precision.
int millimetres(float points) { return static_cast<int>(std::trunc(points / 72.0f * 2.54f * 10.0f)); }

float points(int millimetres_value) { return float(millimetres_value) / 10.0f / 2.54f * 72.0f; }

}  // namespace

PictureLayout picture_layout(std::uint32_t width_px, std::uint32_t height_px) {
  const float pw0 = float(width_px) * 0.75f;  // 96 pixels an inch
  const float ph0 = float(height_px) * 0.75f;
  const float scale = std::min(842.0f / std::max(pw0, ph0), 1.0f);
  PictureLayout layout;
  layout.image_width_pt = std::clamp(pw0 * scale, 3.0f, 14400.0f);
  layout.image_height_pt = std::clamp(ph0 * scale, 3.0f, 14400.0f);

  const int wmm = millimetres(layout.image_width_pt);
  const int hmm = millimetres(layout.image_height_pt);
  // A sheet either way up; the page keeps the picture's orientation.
  if (is_standard(wmm, hmm) || is_standard(hmm, wmm)) {
    layout.page_width_pt = points(wmm), layout.page_height_pt = points(hmm);
  } else {
    layout.page_width_pt = layout.image_width_pt, layout.page_height_pt = layout.image_height_pt;
  }
  return layout;
}

}  // namespace tavorin::pdf
