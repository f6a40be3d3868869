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
  PageCharacters page = read_codes(api, text_page);
  page.file_boxes(api, text_page, std::nullopt);
  return page;
}

PageCharacters PageCharacters::read_codes(const PdfiumApi& api, FPDF_TEXTPAGE text_page) {
  PageCharacters page;
  const int count = std::max(api.FPDFText_CountChars(text_page), 0);
  page.codes_.resize(static_cast<std::size_t>(count));
  page.non_space_before_.resize(page.codes_.size() + 1);
  page.non_space_before_[0] = 0;
  for (int i = 0; i < count; ++i) {
    const char32_t code = api.FPDFText_GetUnicode(text_page, i);
    page.codes_[static_cast<std::size_t>(i)] = code;
    page.non_space_before_[static_cast<std::size_t>(i) + 1] =
        page.non_space_before_[static_cast<std::size_t>(i)] + (code != U' ' ? 1 : 0);
  }
  return page;
}

void PageCharacters::file_boxes(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                std::optional<PdfRect> region) {
  placed_.clear();
  filed_.clear();
  huge_.clear();
  reach_x_ = reach_y_ = 0;
  for (std::uint32_t i = 0; i < codes_.size(); ++i) {
    double left = 0, right = 0, bottom = 0, top = 0;
    if (!api.FPDFText_GetCharBox(text_page, static_cast<int>(i), &left, &right, &bottom, &top)) continue;
    const PdfRect box = rect_between(static_cast<float>(left), static_cast<float>(bottom),
                                     static_cast<float>(right), static_cast<float>(top));
    // A box that overlaps a rectangle inside the region overlaps the region.
    if (!can_overlap(box)) continue;
    if (region && !(std::max(region->left, box.left) < std::min(region->right, box.right) &&
                    std::max(region->bottom, box.bottom) < std::min(region->top, box.top))) {
      continue;
    }
    double x = 0, y = 0;
    const float origin_y =
        api.FPDFText_GetCharOrigin(text_page, static_cast<int>(i), &x, &y) ? static_cast<float>(y) : 0.0f;
    placed_.push_back(Placed{i, box, origin_y});
  }
  build_grid();
}

void PageCharacters::build_grid() {
  // The cell: the size of all but the largest hundredth of the boxes.
  std::vector<float> sizes;
  float left = 0, bottom = 0, right = 0, top = 0;
  bool first = true;
  sizes.reserve(placed_.size());
  for (const Placed& c : placed_) {
    sizes.push_back(std::max(c.box.right - c.box.left, c.box.top - c.box.bottom));
    left = first ? c.box.left : std::min(left, c.box.left);
    bottom = first ? c.box.bottom : std::min(bottom, c.box.bottom);
    right = first ? c.box.right : std::max(right, c.box.right);
    top = first ? c.box.top : std::max(top, c.box.top);
    first = false;
  }
  if (sizes.empty()) return;
  auto at = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() * 99 / 100);
  std::nth_element(sizes.begin(), at, sizes.end());
  // At most some millions of cells, however small the glyphs on however large a page.
  const float span = std::max(right - left, top - bottom);
  cell_ = std::max({*at, span / 4096.0f, 1e-3f});
  grid_left_ = left;
  grid_bottom_ = bottom;
  columns_ = static_cast<std::uint64_t>((right - left) / cell_) + 1;
  rows_ = static_cast<std::uint64_t>((top - bottom) / cell_) + 1;
  const float huge = cell_ * 2;
  filed_.reserve(sizes.size());
  for (std::uint32_t i = 0; i < placed_.size(); ++i) {
    const PdfRect& box = placed_[i].box;
    const float width = box.right - box.left, height = box.top - box.bottom;
    if (width > huge || height > huge) {
      huge_.push_back(i);
      continue;
    }
    reach_x_ = std::max(reach_x_, width);
    reach_y_ = std::max(reach_y_, height);
    filed_.emplace_back(row_of(box.bottom) * columns_ + column_of(box.left), i);
  }
  std::sort(filed_.begin(), filed_.end());
}

std::uint64_t PageCharacters::column_of(float x) const {
  const float at = std::floor((x - grid_left_) / cell_);
  if (!(at > 0)) return 0;
  return std::min(static_cast<std::uint64_t>(at), columns_ - 1);
}

std::uint64_t PageCharacters::row_of(float y) const {
  const float at = std::floor((y - grid_bottom_) / cell_);
  if (!(at > 0)) return 0;
  return std::min(static_cast<std::uint64_t>(at), rows_ - 1);
}

// The engine's rule: the intersection of the two rectangles is not empty.
bool PageCharacters::overlaps(const PdfRect& rect, std::uint32_t placed) const {
  const PdfRect& box = placed_[placed].box;
  return std::max(rect.left, box.left) < std::min(rect.right, box.right) &&
         std::max(rect.bottom, box.bottom) < std::min(rect.top, box.top);
}

void PageCharacters::collect_overlapping(const PdfRect& rect, std::vector<std::uint32_t>& found) const {
  found.clear();
  if (!filed_.empty() && rect.left < rect.right + reach_x_ && rect.bottom < rect.top + reach_y_) {
    // A filed box overlaps only when its lower-left corner lies left of and
    // below the rectangle's far corner, within its size of the near one.
    const std::uint64_t first_column = column_of(rect.left - reach_x_), last_column = column_of(rect.right);
    const std::uint64_t first_row = row_of(rect.bottom - reach_y_), last_row = row_of(rect.top);
    for (std::uint64_t row = first_row; row <= last_row; ++row) {
      const std::uint64_t from = row * columns_ + first_column, to = row * columns_ + last_column;
      auto it =
          std::lower_bound(filed_.begin(), filed_.end(), std::pair<std::uint64_t, std::uint32_t>{from, 0});
      for (; it != filed_.end() && it->first <= to; ++it) {
        if (overlaps(rect, it->second)) found.push_back(it->second);
      }
    }
  }
  for (std::uint32_t index : huge_) {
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
  bool joined_to_previous = false;  // no untaken character since the last taken one
  bool broke_line = count_non_space(0, placed_[taken.front()].index) > 0;  // an untaken non-space was met
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const Placed& c = placed_[taken[k]];
    const std::uint32_t index = c.index;
    if (k > 0) {
      const std::uint32_t previous = placed_[taken[k - 1]].index;
      joined_to_previous = index == previous + 1;
      if (!joined_to_previous) {
        if (codes_[previous + 1] == U' ') out.push_back({U' ', static_cast<int>(previous + 1), std::nullopt});
        broke_line = count_non_space(previous + 1, index) > 0;
      } else {
        broke_line = false;
      }
    }
    if (std::fabs(line_y - c.origin_y) > 0 && !joined_to_previous && broke_line) {
      line_y = c.origin_y;
      if (!out.empty()) {
        out.push_back({U'\r', -1, std::nullopt});
        out.push_back({U'\n', -1, std::nullopt});
      }
    }
    if (codes_[index] != 0) out.push_back({codes_[index], static_cast<int>(index), c.box});
  }
  const std::uint32_t after = placed_[taken.back()].index + 1;
  if (after < codes_.size() && codes_[after] == U' ') {
    out.push_back({U' ', static_cast<int>(after), std::nullopt});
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
