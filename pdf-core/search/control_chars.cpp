/*
 * Decides what each control character in engine-reported text becomes. The line-end hyphen marker
 * turns into "-", and any other control character becomes U+FFFD or a space, depending on
 * has_visible_glyph. That check reads the character's tight and loose boxes and accepts the tight
 * box only if it fits inside the loose one. It then needs both sides to exceed a threshold scaled
 * from the font size.
 */
#include "search/control_chars.h"

#include <algorithm>

#include "geometry/pdf_rect.h"
#include "text/unicode.h"

namespace tavorin::pdf {

namespace {

bool fits(float w, float h, float loose_w, float loose_h) {
  // Allows slightly negative sizes, down to -0.01, and sides up to half a point beyond the loose
  // box.
  return w >= -0.01f && h >= -0.01f && w <= loose_w + 0.5f && h <= loose_h + 0.5f;
}

}  // namespace

bool has_visible_glyph(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int index) {
  double l = 0, r = 0, b = 0, t = 0;
  if (!api.FPDFText_GetCharBox(text_page, index, &l, &r, &b, &t)) return false;
  const PdfRect tight = rect_between(static_cast<float>(l), static_cast<float>(b), static_cast<float>(r),
                                     static_cast<float>(t));
  FS_RECTF loose_rect{};
  if (!api.FPDFText_GetLooseCharBox(text_page, index, &loose_rect)) return false;
  const PdfRect loose = rect_between(loose_rect.left, loose_rect.bottom, loose_rect.right, loose_rect.top);
  const float loose_w = loose.right - loose.left;
  const float loose_h = loose.top - loose.bottom;

  // The tight box, or failing that the reading that mixes its edges (some
  // engine versions hand the edges over in another order).
  float w = tight.right - tight.left;
  float h = tight.top - tight.bottom;
  if (!fits(w, h, loose_w, loose_h)) {
    w = tight.top - tight.left;
    h = tight.bottom - tight.right;
    if (!fits(w, h, loose_w, loose_h)) return false;
  }

  FS_MATRIX matrix{};
  // Without a matrix the scale is 0, so size is 0 and the fixed 0.05 threshold applies. A 12-point
  // font at scale 1 needs sides above 0.24.
  const float scale = api.FPDFText_GetMatrix(text_page, index, &matrix) ? matrix.d : 0.0f;
  const float size = static_cast<float>(api.FPDFText_GetFontSize(text_page, index)) * scale;
  const float threshold = size > 0 ? size * 0.02f : 0.05f;
  return w > threshold && h > threshold;
}

bool is_line_end_hyphen(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int index, char32_t code) {
  // The index is checked before the engine is asked, so a character with no page index is never
  // treated as a hyphen.
  return code == U'\u0002' && index >= 0 && api.FPDFText_IsHyphen(text_page, index) == 1;
}

std::u32string normalize_control_chars(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                       std::u32string_view text, std::span<const int> char_indices) {
  std::u32string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!text::is_control_char(out[i])) continue;
    const int index = i < char_indices.size() ? char_indices[i] : -1;
    if (is_line_end_hyphen(api, text_page, index, out[i])) {
      out[i] = U'-';
      continue;
    }
    const bool glyph =
        i < char_indices.size() && char_indices[i] >= 0 && has_visible_glyph(api, text_page, char_indices[i]);
    out[i] = glyph ? U'\uFFFD' : U' ';
  }
  return out;
}

}  // namespace tavorin::pdf
