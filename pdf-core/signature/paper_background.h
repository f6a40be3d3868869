// The brightness of the paper behind each pixel of a photo: the brightest
// value within a square window around it.
#pragma once

#include <cstdint>
#include <vector>

namespace tavorin::pdf::ink {

// Replaces every value of the `width` × `height` grid `values` (rows from
// the top) by the maximum over the window of half-size `radius` around it,
// clipped to the grid. Separable: along each row, then along each column of
// that result, each pass a sliding-window maximum over a queue of indices,
// so the work is linear in the pixel count whatever the radius. Works in
// place with a scratch buffer of a few columns.
void window_maximum(std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                    std::uint32_t radius);

}  // namespace tavorin::pdf::ink
