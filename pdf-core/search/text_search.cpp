#include "search/text_search.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "document/page_access.h"
#include "engine/handles.h"
#include "geometry/pdf_rect.h"
#include "search/control_chars.h"
#include "text/code_points.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

constexpr std::size_t kContextChars = 40;

// The page's text as the search reads it, one entry per text-page
// character, so that a position in it is the engine's character index.
struct PageSearchText {
  // Control characters cleaned (a line-end hyphen reads "-"), characters
  // off the page blank; a code that is not a Unicode scalar value reads as U+FFFD.
  std::u32string shown;
  std::vector<bool> off_page;         // outside the visible page box (hidden objects)
  std::vector<bool> line_end_hyphen;  // the engine's marker where a word is broken
};

// The visible page box in page space, or nothing when it cannot be read.
std::optional<PdfRect> visible_page_box(const PdfiumApi& api, FPDF_PAGE page) {
  FS_RECTF box{};
  if (!api.FPDF_GetPageBoundingBox(page, &box)) return std::nullopt;
  return rect_between(box.left, box.bottom, box.right, box.top);
}

PageSearchText read_page_text(const PdfiumApi& api, FPDF_PAGE page, FPDF_TEXTPAGE text_page) {
  PageSearchText out;
  const int count = api.FPDFText_CountChars(text_page);
  if (count <= 0) return out;
  const auto n = static_cast<std::size_t>(count);
  out.shown.resize(n);
  out.off_page.assign(n, false);
  out.line_end_hyphen.assign(n, false);
  const std::optional<PdfRect> visible = visible_page_box(api, page);
  bool has_control = false;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    char32_t c = api.FPDFText_GetUnicode(text_page, i);
    if (!text::is_scalar_value(c)) c = U'\uFFFD';
    has_control = has_control || text::is_control_char(c);
    out.line_end_hyphen[at] = is_line_end_hyphen(api, text_page, i, c);
    out.shown[at] = c;
    // Only characters on the visible page count: an object moved far off
    // it (a hidden one) is not what the page shows.
    double l = 0, r = 0, b = 0, t = 0;
    if (visible && api.FPDFText_GetCharBox(text_page, i, &l, &r, &b, &t)) {
      const PdfRect box = rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(r),
                                       static_cast<float>(t));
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
  return out;
}

// What a query is matched against: the shown text without the line-end
// hyphen markers, so that a word broken at the end of a line is found whole.
struct MatchText {
  std::u32string text;
  std::vector<std::size_t> char_index;         // position -> text-page character
  std::vector<std::uint32_t> off_page_before;  // prefix counts of off-page characters, size + 1
};

MatchText match_text(const PageSearchText& page) {
  MatchText out;
  out.off_page_before.push_back(0);
  for (std::size_t i = 0; i < page.shown.size(); ++i) {
    if (page.line_end_hyphen[i]) continue;
    out.text.push_back(page.shown[i]);
    out.char_index.push_back(i);
    out.off_page_before.push_back(out.off_page_before.back() + (page.off_page[i] ? 1 : 0));
  }
  return out;
}

// The union of the engine's rectangles over characters [start, start + length).
std::optional<PdfRect> hit_rect(const PdfiumApi& api, FPDF_TEXTPAGE text_page, std::size_t start,
                                std::size_t length) {
  const int count = api.FPDFText_CountRects(text_page, static_cast<int>(start), static_cast<int>(length));
  std::optional<PdfRect> rect;
  for (int r = 0; r < count; ++r) {
    double l = 0, t = 0, rt = 0, b = 0;
    if (!api.FPDFText_GetRect(text_page, r, &l, &t, &rt, &b)) continue;
    const PdfRect piece = rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(rt),
                                       static_cast<float>(t));
    if (!rect) {
      rect = piece;
      continue;
    }
    // fmin and fmax never let a NaN edge replace a number.
    rect->left = std::fmin(rect->left, piece.left);
    rect->bottom = std::fmin(rect->bottom, piece.bottom);
    rect->right = std::fmax(rect->right, piece.right);
    rect->top = std::fmax(rect->top, piece.top);
  }
  return rect;
}

bool word_touches(std::u32string_view text, std::size_t start, std::size_t length) {
  if (start > 0 && text::is_word_char(text[start - 1])) return true;
  const std::size_t end = start + length;
  return end < text.size() && text::is_word_char(text[end]);
}

}  // namespace

std::string hit_context(std::u32string_view page_text, std::size_t start, std::size_t length) {
  const std::size_t n = page_text.size();
  const std::size_t from = start > kContextChars ? start - kContextChars : 0;
  const std::size_t to = std::min(n, start + length + kContextChars);
  std::u32string window;
  if (start > kContextChars) window.push_back(U'\u2026');
  window.append(page_text.substr(from, to - from));
  if (start + length + kContextChars < n) window.push_back(U'\u2026');

  std::string context;
  bool pending_space = false;
  for (char32_t c : window) {
    if (text::is_white_space(c)) {
      pending_space = !context.empty();
      continue;
    }
    if (pending_space) context.push_back(' ');
    pending_space = false;
    text::append_utf8(context, c);
  }
  return context;
}

std::vector<SearchHit> search_document_text(const OwnedDocument& owned, std::string_view query,
                                            SearchOptions options, std::uint64_t limit) {
  std::vector<SearchHit> hits;
  if (text::is_blank(query)) return hits;

  PdfiumLock lock;
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  std::u32string needle = text::decode_utf8(query);
  if (!options.match_case) std::transform(needle.begin(), needle.end(), needle.begin(), text::fold_char);
  const std::size_t j = needle.size();

  const std::uint32_t pages = page_count(lock, document);
  std::u32string folded;
  for (std::uint32_t p = 0; p < pages && hits.size() < limit; ++p) {
    auto page = open_page(lock, document, p);
    if (!page) continue;
    TextPagePtr text_page = load_text_page(api, page->get());
    if (!text_page) continue;
    const PageSearchText page_text = read_page_text(api, page->get(), text_page.get());
    const MatchText matched = match_text(page_text);
    const std::size_t n = matched.text.size();
    if (n == 0 || n < j) continue;
    folded = matched.text;
    if (!options.match_case) std::transform(folded.begin(), folded.end(), folded.begin(), text::fold_char);

    std::optional<PageOrigin> origin;
    for (std::size_t i = 0; i + j <= n && hits.size() < limit;) {
      if (folded.compare(i, j, needle) != 0 || matched.off_page_before[i + j] != matched.off_page_before[i] ||
          (options.whole_word && word_touches(matched.text, i, j))) {
        ++i;
        continue;
      }
      // The characters of the hit, a broken word's hyphen included.
      const std::size_t first = matched.char_index[i];
      const std::size_t length = matched.char_index[i + j - 1] + 1 - first;
      if (auto rect = hit_rect(api, text_page.get(), first, length)) {
        if (!origin) origin = page_origin(api, page->get());
        hits.push_back(SearchHit{p, rect->left - origin->x, rect->bottom - origin->y,
                                 rect->right - rect->left, rect->top - rect->bottom,
                                 hit_context(page_text.shown, first, length)});
      }
      i += j;
    }
  }
  return hits;
}

}  // namespace tavorin::pdf
