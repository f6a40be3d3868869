#include "signature/paper_background.h"

#include <algorithm>

namespace tavorin::pdf::ink {

namespace {

// Sliding maximum over [p - r, p + r] of `in` (length `length`), written to
// `out`. `queue` holds indices in a double-ended queue whose values decrease
// from front to back; an index is queued once, so `length` entries are enough.
void sliding_maximum(const float* in, std::size_t length, std::size_t radius, float* out,
                     std::uint32_t* queue) {
  std::size_t head = 0, tail = 0;
  auto push = [&](std::size_t index) {
    const float value = in[index];
    // Ties remove the older index.
    while (tail > head && in[queue[tail - 1]] <= value) --tail;
    queue[tail++] = static_cast<std::uint32_t>(index);
  };
  for (std::size_t i = 0; i <= std::min(radius, length - 1); ++i) push(i);
  for (std::size_t p = 0; p < length; ++p) {
    out[p] = in[queue[head]];
    if (queue[head] + radius == p) ++head;
    if (p + radius + 1 < length) push(p + radius + 1);
  }
}

// Columns are handled a block at a time, copied into a contiguous scratch
// buffer, so the column pass reads memory row by row.
constexpr std::size_t kColumnBlock = 32;

}  // namespace

void window_maximum(std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                    std::uint32_t radius) {
  std::vector<std::uint32_t> queue(std::max(width, height));
  std::vector<float> row_result(width);
  for (std::size_t y = 0; y < height; ++y) {
    float* row = values.data() + y * width;
    sliding_maximum(row, width, radius, row_result.data(), queue.data());
    std::copy(row_result.begin(), row_result.end(), row);
  }
  row_result = {};

  std::vector<float> block(kColumnBlock * std::size_t(height));
  std::vector<float> column_result(height);
  for (std::size_t x0 = 0; x0 < width; x0 += kColumnBlock) {
    const std::size_t columns = std::min<std::size_t>(kColumnBlock, width - x0);
    for (std::size_t y = 0; y < height; ++y) {
      const float* from = values.data() + y * width + x0;
      for (std::size_t c = 0; c < columns; ++c) block[c * height + y] = from[c];
    }
    for (std::size_t c = 0; c < columns; ++c) {
      sliding_maximum(block.data() + c * height, height, radius, column_result.data(), queue.data());
      std::copy(column_result.begin(), column_result.end(), block.begin() + std::ptrdiff_t(c * height));
    }
    for (std::size_t y = 0; y < height; ++y) {
      float* to = values.data() + y * width + x0;
      for (std::size_t c = 0; c < columns; ++c) to[c] = block[c * height + y];
    }
  }
}

}  // namespace tavorin::pdf::ink
