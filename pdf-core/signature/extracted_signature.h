// A signature cut out of a picture: ink on a transparent background.
#pragma once

#include <cstdint>
#include <vector>

namespace tavorin::pdf {

// `rgba`: four bytes per pixel (red, green, blue, alpha), rows from the top,
// no padding, exactly width × height × 4 bytes. `ink_coverage`: the share of
// pixels that count as solid ink, 0 to 1.
struct ExtractedSignature {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float ink_coverage = 0;
};

}  // namespace tavorin::pdf
