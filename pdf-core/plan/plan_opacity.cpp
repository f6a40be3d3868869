#include "plan/plan_opacity.h"

#include <algorithm>
#include <cmath>

namespace tavorin::pdf {

std::uint8_t opacity_to_alpha(float opacity) {
  // fmax sends a NaN to 0 before the clamp.
  const float clamped = std::min(std::fmax(opacity, 0.0f), 1.0f);
  return static_cast<std::uint8_t>(std::clamp(std::round(clamped * 255.0f), 0.0f, 255.0f));
}

}  // namespace tavorin::pdf
