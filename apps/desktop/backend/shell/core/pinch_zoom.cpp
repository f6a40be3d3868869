/*
 * Compares each scale with the scale at the last step and moves that reference only when a step is
 * taken.
 */
#include "core/pinch_zoom.h"

#include <cmath>

namespace tavorin::shell {

int PinchSteps::update(double scale) {
  if (!std::isfinite(scale) || scale <= 0 || reference_ <= 0) return 0;
  int step = 0;
  if (scale > reference_ * kPinchInRatio)
    step = 1;
  else if (scale < reference_ * kPinchOutRatio)
    step = -1;
  if (step != 0) reference_ = scale;
  return step;
}

}  // namespace tavorin::shell
