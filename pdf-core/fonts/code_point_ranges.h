// The codes a font's character map covers, held as sorted, disjoint ranges:
// a format 12 group or a format 4 segment becomes one or two ranges whatever
// its span, so memory and time follow the table's size, not the number of
// codes it claims.
#pragma once

#include <cstdint>
#include <vector>

namespace tavorin::fonts {

class CodePointRanges {
 public:
  // Adds the codes first..last (inclusive; nothing when first > last).
  // Call `normalize` before asking questions.
  void add(std::uint32_t first, std::uint32_t last);

  // Sorts and merges the added ranges.
  void normalize();

  bool contains(std::uint32_t code) const;
  bool empty() const { return ranges_.empty(); }

  struct Range {
    std::uint32_t first;
    std::uint32_t last;
    bool operator==(const Range&) const = default;
  };
  // The ranges, ascending and disjoint after `normalize`.
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;
};

}  // namespace tavorin::fonts
