// Rounding shared by the ink routes: half away from zero in single
// precision, then to an unsigned count that saturates at 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace tavorin::pdf::ink {

inline std::uint64_t round_to_count(float value) {
  const float rounded = std::round(value);
  return rounded > 0 ? static_cast<std::uint64_t>(rounded) : 0;
}

inline std::uint8_t alpha_byte(float coverage) {
  const float rounded = std::round(coverage * 255.0f);
  return static_cast<std::uint8_t>(std::fmin(std::fmax(rounded, 0.0f), 255.0f));
}

}  // namespace tavorin::pdf::ink
