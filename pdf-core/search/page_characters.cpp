#include "search/page_characters.h"

#include <algorithm>
#include <cmath>

#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

// Only a box with a positive width and height can overlap a rectangle.
bool can_overlap(const PdfRect& box) { return box.left < box.right && box.bottom < box.top; }

}  // namespace

PageCharacters PageCharacters::read(const PdfiumApi& api, FPDF_TEXTPAGE text_page) {
  PageCharacters page;
  const int count = api.FPDFText_CountChars(text_page);
  if (count <= 0) {
    page.non_space_before_.push_back(0);
    return page;
  }
  page.chars_.resize(static_cast<std::size_t>(count));
  page.non_space_before_.reserve(page.chars_.size() + 1);
  page.non_space_before_.push_back(0);
  std::vector<float> heights;
  for (int i = 0; i < count; ++i) {
    Char& c = page.chars_[static_cast<std::size_t>(i)];
    c.code = api.FPDFText_GetUnicode(text_page, i);
    double left = 0, right = 0, bottom = 0, top = 0;
    if (api.FPDFText_GetCharBox(text_page, i, &left, &right, &bottom, &top)) {
      c.box = rect_between(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
                           static_cast<float>(top));
    }
    double x = 0, y = 0;
    if (api.FPDFText_GetCharOrigin(text_page, i, &x, &y)) c.origin_y = static_cast<float>(y);
    page.non_space_before_.push_back(page.non_space_before_.back() + (c.code != U' ' ? 1 : 0));
    if (can_overlap(c.box)) heights.push_back(c.box.top - c.box.bottom);
  }

  // "Tall" is four times the median height: a line of ordinary text stays
  // in the sorted index whatever its size.
  float tall_limit = 0;
  if (!heights.empty()) {
    auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    tall_limit = *middle * 4;
  }
  for (std::uint32_t i = 0; i < page.chars_.size(); ++i) {
    const PdfRect& box = page.chars_[i].box;
    if (!can_overlap(box)) continue;
    const float height = box.top - box.bottom;
    if (height > tall_limit) {
      page.tall_.push_back(i);
    } else {
      page.by_bottom_.push_back(i);
      page.tallest_ = std::max(page.tallest_, height);
    }
  }
  std::sort(page.by_bottom_.begin(), page.by_bottom_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return page.chars_[a].box.bottom < page.chars_[b].box.bottom;
  });
  page.bottoms_.reserve(page.by_bottom_.size());
  for (std::uint32_t i : page.by_bottom_) page.bottoms_.push_back(page.chars_[i].box.bottom);
  return page;
}

// The engine's rule: the intersection of the two rectangles is not empty.
bool PageCharacters::overlaps(const PdfRect& rect, std::uint32_t index) const {
  const PdfRect& box = chars_[index].box;
  return std::max(rect.left, box.left) < std::min(rect.right, box.right) &&
         std::max(rect.bottom, box.bottom) < std::min(rect.top, box.top);
}

void PageCharacters::collect_overlapping(const PdfRect& rect, std::vector<std::uint32_t>& found) const {
  found.clear();
  // A box overlaps only when its bottom is below the rectangle's top and its
  // top (at most bottom + tallest_) above the rectangle's bottom.
  const auto first = std::lower_bound(bottoms_.begin(), bottoms_.end(), rect.bottom - tallest_);
  const auto last = std::lower_bound(first, bottoms_.end(), rect.top);
  for (auto it = first; it != last; ++it) {
    const std::uint32_t index = by_bottom_[static_cast<std::size_t>(it - bottoms_.begin())];
    if (overlaps(rect, index)) found.push_back(index);
  }
  for (std::uint32_t index : tall_) {
    if (overlaps(rect, index)) found.push_back(index);
  }
  std::sort(found.begin(), found.end());
}

std::uint32_t PageCharacters::count_non_space(std::uint32_t from, std::uint32_t to) const {
  return from < to ? non_space_before_[to] - non_space_before_[from] : 0;
}

bool PageCharacters::text_in_rect(const PdfRect& rect, std::vector<TextUnit>& out) const {
  out.clear();
  std::vector<std::uint32_t>& taken = scratch_;
  collect_overlapping(rect, taken);
  if (taken.empty()) return true;

  // The engine walks the whole page; characters before the first taken one
  // and after the one following the last taken one leave no trace, so only
  // the stretch between them is followed, a run of untaken characters at a
  // time.
  float line_y = 0;
  bool joined_to_previous = false;                          // no untaken character since the last taken one
  bool broke_line = count_non_space(0, taken.front()) > 0;  // an untaken non-space was met
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const std::uint32_t index = taken[k];
    if (k > 0) {
      const std::uint32_t previous = taken[k - 1];
      joined_to_previous = index == previous + 1;
      if (!joined_to_previous) {
        if (chars_[previous + 1].code == U' ') out.push_back({U' ', static_cast<int>(previous + 1)});
        broke_line = count_non_space(previous + 1, index) > 0;
      } else {
        broke_line = false;
      }
    }
    const Char& c = chars_[index];
    if (std::fabs(line_y - c.origin_y) > 0 && !joined_to_previous && broke_line) {
      line_y = c.origin_y;
      if (!out.empty()) {
        out.push_back({U'\r', -1});
        out.push_back({U'\n', -1});
      }
    }
    if (c.code != 0) out.push_back({c.code, static_cast<int>(index)});
  }
  const std::uint32_t after = taken.back() + 1;
  if (after < chars_.size() && chars_[after].code == U' ') {
    out.push_back({U' ', static_cast<int>(after)});
  }

  // The engine hands the text out as UTF-16: a high and a low surrogate in a
  // row read back as one character, anything else outside the scalar values
  // spoils the text.
  std::size_t write = 0;
  for (std::size_t read = 0; read < out.size(); ++read) {
    TextUnit unit = out[read];
    if (unit.code >= 0xD800 && unit.code <= 0xDBFF && read + 1 < out.size() && out[read + 1].code >= 0xDC00 &&
        out[read + 1].code <= 0xDFFF) {
      unit.code = 0x10000 + ((unit.code - 0xD800) << 10) + (out[read + 1].code - 0xDC00);
      ++read;
    } else if (!text::is_scalar_value(unit.code)) {
      out.clear();
      return false;
    }
    out[write++] = unit;
  }
  out.resize(write);
  return true;
}

}  // namespace tavorin::pdf
