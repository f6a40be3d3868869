#include "search/searchable_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "search/control_chars.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

// The engine leaves a character out of the rectangles around a run below this size.
constexpr float kCountedSize = 0.01f;

// Fewest letters, each alone between spaces, that read as one letter-spaced word.
constexpr std::size_t kFewestSpacedLetters = 3;

// Whether the gaps between a run of single letters are even enough, and no
// wider than a letter spacing goes, for the run to be one word drawn letter
// by letter: equal to a quarter (rounding of positions, kerning) and at most
// twice the tallest letter.
bool evenly_spaced(const std::vector<PdfRect>& boxes, const std::vector<std::size_t>& letters) {
  float narrowest = std::numeric_limits<float>::max(), widest = 0, tallest = 0;
  for (std::size_t k = 0; k < letters.size(); ++k) {
    const PdfRect& box = boxes[letters[k]];
    tallest = std::max(tallest, box.height());
    if (k == 0) continue;
    const PdfRect& before = boxes[letters[k - 1]];
    // Letters on one line, left to right.
    if (box.bottom > before.top || box.top < before.bottom) return false;
    const float gap = box.left - before.right;
    narrowest = std::min(narrowest, gap);
    widest = std::max(widest, gap);
  }
  return narrowest > 0 && widest <= narrowest * 1.25f + 0.5f && widest <= 2 * tallest;
}

// The spaces the engine generated between the letters of letter-spaced
// words: runs of at least three word characters, each alone between a space
// the engine put there (no space the page draws), evenly spaced on one line.
std::vector<bool> spaces_between_spaced_letters(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                                const SearchablePage& page) {
  const std::size_t n = page.shown.size();
  std::vector<bool> dropped;
  auto generated_space = [&](std::size_t i) {
    return page.shown[i] == U' ' && api.FPDFText_IsGenerated(text_page, static_cast<int>(i)) == 1;
  };
  auto letter = [&](std::size_t i) { return page.counted[i] && text::is_word_char(page.shown[i]); };
  std::vector<std::size_t> letters;
  std::size_t i = 0;
  while (i < n) {
    if (!letter(i) || (i > 0 && text::is_word_char(page.shown[i - 1]))) {
      ++i;
      continue;
    }
    letters.assign(1, i);
    while (letters.back() + 2 < n && generated_space(letters.back() + 1) && letter(letters.back() + 2) &&
           (letters.back() + 3 >= n || !text::is_word_char(page.shown[letters.back() + 3]))) {
      letters.push_back(letters.back() + 2);
    }
    if (letters.size() >= kFewestSpacedLetters && evenly_spaced(page.boxes, letters)) {
      if (dropped.empty()) dropped.assign(n, false);
      for (std::size_t k = 1; k < letters.size(); ++k) dropped[letters[k] - 1] = true;
    }
    i = letters.back() + 1;
  }
  return dropped;
}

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
  const auto text_bytes = [](const MatchedText& text) {
    return text.folded.capacity() * sizeof(char32_t) + text.char_index.capacity() * sizeof(std::uint32_t);
  };
  return sizeof(SearchablePage) + shown.capacity() * sizeof(char32_t) + text_bytes(matched) +
         text_bytes(letters_joined) + boxes.capacity() * sizeof(PdfRect) +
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
  const std::vector<bool> joined = spaces_between_spaced_letters(api, text_page, out);
  const auto matched_text = [&](bool join_letters) {
    MatchedText text;
    text.folded.reserve(n);
    text.char_index.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (line_end_hyphen[i] || (join_letters && joined[i])) continue;
      text.folded.push_back(text::fold_char(out.shown[i]));
      text.char_index.push_back(static_cast<std::uint32_t>(i));
    }
    return text;
  };
  out.matched = matched_text(false);
  if (!joined.empty()) out.letters_joined = matched_text(true);
  return out;
}

}  // namespace tavorin::pdf
