#include "fonts/code_point_ranges.h"

#include <algorithm>

namespace tavorin::fonts {

void CodePointRanges::add(std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  ranges_.push_back({first, last});
}

void CodePointRanges::normalize() {
  std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  std::vector<Range> merged;
  merged.reserve(ranges_.size());
  for (const Range& r : ranges_) {
    // Touching ranges merge too: last + 1 == first (computed without overflow).
    if (!merged.empty() && (merged.back().last == UINT32_MAX || r.first <= merged.back().last + 1)) {
      merged.back().last = std::max(merged.back().last, r.last);
    } else {
      merged.push_back(r);
    }
  }
  ranges_ = std::move(merged);
}

bool CodePointRanges::contains(std::uint32_t code) const {
  // The first range whose last code is not below `code`.
  auto it = std::lower_bound(ranges_.begin(), ranges_.end(), code,
                             [](const Range& r, std::uint32_t c) { return r.last < c; });
  return it != ranges_.end() && it->first <= code;
}

}  // namespace tavorin::fonts
