// The alpha byte of a plan opacity, shared by every step that paints.
#pragma once

#include <cstdint>

namespace tavorin::pdf {

// The opacity clamped to 0..1 (not a number counts as 0), times 255,
// rounded half away from zero: 0.5 gives 128.
std::uint8_t opacity_to_alpha(float opacity);

}  // namespace tavorin::pdf
