#include "search/searchable_page.h"

#include <cmath>
#include <numeric>

#include "search/control_chars.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

// The engine leaves a character out of the rectangles around a run below this size.
constexpr float kCountedSize = 0.01f;

}  // namespace

PdfRect SearchablePage::box_around(std::size_t first, std::size_t length) const {
  std::optional<PdfRect> around;
  for (std::size_t i = first; i < first + length && i < boxes.size(); ++i) {
    if (!counted[i]) continue;
    const PdfRect& box = boxes[i];
    if (!around) {
      around = box;
      continue;
    }
    around->left = std::min(around->left, box.left);
    around->bottom = std::min(around->bottom, box.bottom);
    around->right = std::max(around->right, box.right);
    around->top = std::max(around->top, box.top);
  }
  return around.value_or(PdfRect{});
}

std::size_t SearchablePage::bytes() const {
  return sizeof(SearchablePage) + shown.capacity() * sizeof(char32_t) + folded.capacity() * sizeof(char32_t) +
         boxes.capacity() * sizeof(PdfRect) + char_index.capacity() * sizeof(std::uint32_t) +
         (off_page.capacity() + counted.capacity()) / 8;
}

SearchablePage read_searchable_page(const PdfiumApi& api, FPDF_PAGE page, FPDF_TEXTPAGE text_page) {
  SearchablePage out;
  out.origin = page_origin(api, page);
  const int count = api.FPDFText_CountChars(text_page);
  if (count <= 0) return out;
  const auto n = static_cast<std::size_t>(count);
  out.shown.resize(n);
  out.off_page.assign(n, false);
  out.boxes.resize(n);
  out.counted.assign(n, false);
  std::vector<bool> line_end_hyphen(n, false);
  const std::optional<PdfRect> visible = visible_page_box(api, page);
  bool has_control = false;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    char32_t c = api.FPDFText_GetUnicode(text_page, i);
    if (!text::is_scalar_value(c)) c = U'\uFFFD';
    has_control = has_control || text::is_control_char(c);
    line_end_hyphen[at] = is_line_end_hyphen(api, text_page, i, c);
    out.shown[at] = c;
    double l = 0, r = 0, b = 0, t = 0;
    if (!api.FPDFText_GetCharBox(text_page, i, &l, &r, &b, &t)) continue;
    const auto left = static_cast<float>(l), right = static_cast<float>(r);
    const auto bottom = static_cast<float>(b), top = static_cast<float>(t);
    out.boxes[at] = rect_between(left, bottom, right, top);
    out.counted[at] = api.FPDFText_IsGenerated(text_page, i) != 1 && right - left >= kCountedSize &&
                      top - bottom >= kCountedSize;
    // Only characters on the visible page count: an object moved far off
    // it (a hidden one) is not what the page shows.
    if (visible) {
      const PdfRect& box = out.boxes[at];
      out.off_page[at] = box.right < visible->left || box.left > visible->right ||
                         box.top < visible->bottom || box.bottom > visible->top;
    }
  }
  if (has_control) {
    std::vector<int> identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    out.shown = normalize_control_chars(api, text_page, out.shown, identity);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (out.off_page[i]) out.shown[i] = U' ';
  }
  out.folded.reserve(n);
  out.char_index.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (line_end_hyphen[i]) continue;
    out.folded.push_back(text::fold_char(out.shown[i]));
    out.char_index.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

}  // namespace tavorin::pdf
