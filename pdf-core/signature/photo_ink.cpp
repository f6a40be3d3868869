// The photo route of ink extraction: brightness, paper background, local
// threshold, speck removal, cut-out. Each intermediate buffer is released as
// soon as the next stage no longer needs it; the local statistics keep only
// the rows of their summed-area tables that the current window reaches.
#include <algorithm>
#include <cmath>

#include "signature/ink_extraction.h"
#include "signature/ink_rounding.h"
#include "signature/paper_background.h"

namespace tavorin::pdf {

namespace {

constexpr const char* kNoInkText = "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе";

// Single-precision constants used in double arithmetic, as the threshold
// was tuned with them.
constexpr double kSauvolaK = static_cast<double>(0.2f);
constexpr double kBandShare = static_cast<double>(0.35f);
constexpr float kInkLevel = 0.15f;

template <typename T>
void release(std::vector<T>& buffer) {
  std::vector<T>().swap(buffer);
}

// Brightness (Rec. 709 weights) of each pixel, 0..1.
std::vector<float> brightness(std::size_t n, const std::vector<std::uint8_t>& rgba) {
  std::vector<float> result(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = rgba.data() + i * 4;
    result[i] = (0.2126f * float(p[0]) + 0.7152f * float(p[1]) + 0.0722f * float(p[2])) / 255.0f;
  }
  return result;
}

// Rows of the two summed-area tables (of N and of N²) in a ring: table row
// t holds the sums over image rows before t. Rows are made on demand, in
// order, from the image rows of `normalised`, which must still hold
// brightness (not yet ink alpha) for the rows the tables have not reached.
class SummedRows {
 public:
  SummedRows(std::uint32_t width, std::size_t kept_rows)
      : width_(width), kept_(kept_rows), sums_(kept_rows * (width + 1)), squares_(kept_rows * (width + 1)) {
    // Row 0 is all zeros, as the vectors start.
  }

  // Makes sure table rows up to `row` exist.
  void reach(std::size_t row, const std::vector<float>& normalised) {
    while (made_ < row) {
      const double* above = sums_.data() + slot(made_);
      const double* above_sq = squares_.data() + slot(made_);
      double* next = sums_.data() + slot(made_ + 1);
      double* next_sq = squares_.data() + slot(made_ + 1);
      const float* image_row = normalised.data() + made_ * width_;
      double running = 0, running_sq = 0;
      next[0] = 0, next_sq[0] = 0;
      for (std::size_t x = 0; x < width_; ++x) {
        const double v = image_row[x];
        running += v;
        running_sq += v * v;
        next[x + 1] = above[x + 1] + running;
        next_sq[x + 1] = above_sq[x + 1] + running_sq;
      }
      ++made_;
    }
  }
  const double* sums(std::size_t row) const { return sums_.data() + slot(row); }
  const double* squares(std::size_t row) const { return squares_.data() + slot(row); }

 private:
  std::size_t slot(std::size_t row) const { return (row % kept_) * (width_ + 1); }

  std::size_t width_;
  std::size_t kept_;
  std::size_t made_ = 0;
  std::vector<double> sums_;
  std::vector<double> squares_;
};

// Ink alpha of one pixel from its normalised brightness and the mean and
// deviation around it (Sauvola threshold, dynamic range 0.5, soft band).
float ink_alpha(double value, double mean, double deviation) {
  const double threshold = mean * (1.0 + kSauvolaK * (2.0 * deviation - 1.0));
  const double band = std::max(kBandShare * threshold, 0.0001);
  double low = threshold - band;
  const double high = std::min(threshold + band, 0.96);
  low = std::min(low, high - 0.0001);
  const double t = std::clamp((high - value) / (high - low), 0.0, 1.0);
  const float s = static_cast<float>(t * t * (3.0 - 2.0 * t));
  return s > 0.12f ? std::min((s - 0.12f) / 0.88f, 1.0f) : 0.0f;
}

// Turns normalised brightness into ink alpha, in place, row by row.
void threshold_in_place(std::vector<float>& values, std::uint32_t width, std::uint32_t height,
                        std::uint32_t q) {
  SummedRows tables(width, 2 * std::size_t(q) + 2);
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t y0 = y >= q ? y - q : 0;
    const std::size_t y1 = std::min<std::size_t>(y + q + 1, height);
    tables.reach(y1, values);
    const double *s0 = tables.sums(y0), *s1 = tables.sums(y1);
    const double *q0 = tables.squares(y0), *q1 = tables.squares(y1);
    float* row = values.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t x0 = x >= q ? x - q : 0;
      const std::size_t x1 = std::min<std::size_t>(x + q + 1, width);
      const double count = double((x1 - x0) * (y1 - y0));
      const double sum = s1[x1] - s1[x0] - s0[x1] + s0[x0];
      const double sum_sq = q1[x1] - q1[x0] - q0[x1] + q0[x0];
      const double mean = sum / count;
      const double variance = sum_sq / count - mean * mean;
      const double deviation = std::sqrt(std::max(variance, 0.0));
      row[x] = ink_alpha(row[x], mean, deviation);
    }
  }
}

// Clears every 4-connected group of ink pixels smaller than `minimum`.
void remove_specks(std::vector<float>& alpha, std::uint32_t width, std::uint32_t height,
                   std::size_t minimum) {
  const std::size_t n = alpha.size();
  std::vector<std::uint8_t> visited(n, 0);
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> group;  // members, kept only while the group may still be small
  for (std::size_t start = 0; start < n; ++start) {
    if (visited[start] || alpha[start] < kInkLevel) continue;
    visited[start] = 1;
    stack.push_back(static_cast<std::uint32_t>(start));
    group.clear();
    std::size_t size = 0;
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      if (++size < minimum) group.push_back(p);
      const std::size_t x = p % width, y = p / width;
      auto visit = [&](std::size_t q) {
        if (!visited[q] && alpha[q] >= kInkLevel) {
          visited[q] = 1;
          stack.push_back(static_cast<std::uint32_t>(q));
        }
      };
      if (x > 0) visit(p - 1);
      if (y > 0) visit(p - width);
      if (x + 1 < width) visit(p + 1);
      if (y + 1 < height) visit(p + width);
    }
    if (size < minimum) {
      for (const std::uint32_t p : group) alpha[p] = 0;
    }
  }
}

// Paper becomes fully transparent: a faint value (below the ink level) is
// kept only on the edge of a stroke, next to a pixel of ink; anywhere else
// it is the paper's grain or noise, which would leave a grey haze over the
// page the stamp lies on.
void clear_paper(std::vector<float>& alpha, std::uint32_t width, std::uint32_t height) {
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      float& value = alpha[y * width + x];
      if (value <= 0 || value >= kInkLevel) continue;
      bool edge = false;
      for (std::size_t ny = y > 0 ? y - 1 : 0; !edge && ny <= std::min<std::size_t>(y + 1, height - 1);
           ++ny) {
        for (std::size_t nx = x > 0 ? x - 1 : 0; nx <= std::min<std::size_t>(x + 1, width - 1); ++nx) {
          if (alpha[ny * width + nx] >= kInkLevel) {
            edge = true;
            break;
          }
        }
      }
      if (!edge) value = 0;
    }
  }
}

}  // namespace

std::expected<ExtractedSignature, CoreError> extract_photo_signature(std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     std::vector<std::uint8_t> rgba) {
  const std::size_t n = std::size_t(width) * height;
  const float shorter = float(std::min(width, height));

  std::vector<float> values = brightness(n, rgba);
  release(rgba);

  // The paper: the brightest value within r pixels, so strokes thinner than
  // the window do not darken their own background.
  const auto radius =
      static_cast<std::uint32_t>(std::max<std::uint64_t>(ink::round_to_count(0.12f * shorter), 1));
  std::vector<float> paper = values;
  ink::window_maximum(paper, width, height, radius);
  for (std::size_t i = 0; i < n; ++i) values[i] = std::min(values[i] / std::max(paper[i], 0.001f), 1.0f);
  release(paper);

  const auto q = static_cast<std::uint32_t>(std::max<std::uint64_t>(ink::round_to_count(0.05f * shorter), 1));
  threshold_in_place(values, width, height, q);

  const std::uint64_t minimum = std::max<std::uint64_t>(ink::round_to_count(0.0002f * float(n)), 1);
  if (minimum >= 2) remove_specks(values, width, height, minimum);
  clear_paper(values, width, height);

  std::size_t left = width, right = 0, top = height, bottom = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (values[i] < kInkLevel) continue;
    const std::size_t x = i % width, y = i / width;
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    any = true;
  }
  if (!any) return std::unexpected(CoreError::malformed(kNoInkText));

  const std::size_t mx = ink::round_to_count(0.02f * float(right - left + 1));
  const std::size_t my = ink::round_to_count(0.02f * float(bottom - top + 1));
  const std::size_t x0 = left >= mx ? left - mx : 0, x1 = std::min<std::size_t>(right + mx + 1, width);
  const std::size_t y0 = top >= my ? top - my : 0, y1 = std::min<std::size_t>(bottom + my + 1, height);

  ExtractedSignature result;
  result.width = static_cast<std::uint32_t>(x1 - x0);
  result.height = static_cast<std::uint32_t>(y1 - y0);
  result.rgba.resize(std::size_t(result.width) * result.height * 4);
  std::size_t solid = 0;
  std::uint8_t* out = result.rgba.data();
  for (std::size_t y = y0; y < y1; ++y) {
    for (std::size_t x = x0; x < x1; ++x, out += 4) {
      const float c = std::clamp(values[y * width + x], 0.0f, 1.0f);
      out[0] = 16, out[1] = 24, out[2] = 48;
      out[3] = ink::alpha_byte(c);
      solid += c > 0.5f;
    }
  }
  result.ink_coverage = float(solid) / float(std::size_t(result.width) * result.height);
  return result;
}

}  // namespace tavorin::pdf
