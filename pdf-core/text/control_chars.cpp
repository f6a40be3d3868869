#include "text/control_chars.h"

#include <algorithm>

#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

struct Size {
  float width;
  float height;
};

// A glyph reading that is plausible next to the loose box.
bool fits(Size glyph, Size loose) {
  return glyph.width >= -0.01f && glyph.height >= -0.01f && glyph.width <= loose.width + 0.5f &&
         glyph.height <= loose.height + 0.5f;
}

bool has_visible_glyph(const PdfiumApi& api, FPDF_TEXTPAGE text_page, int index) {
  double l = 0, r = 0, b = 0, t = 0;
  if (!api.FPDFText_GetCharBox(text_page, index, &l, &r, &b, &t)) return false;
  float left = static_cast<float>(l), right = static_cast<float>(r);
  float bottom = static_cast<float>(b), top = static_cast<float>(t);
  if (left > right) std::swap(left, right);
  if (bottom > top) std::swap(bottom, top);
  FS_RECTF loose_box{};
  if (!api.FPDFText_GetLooseCharBox(text_page, index, &loose_box)) return false;
  const Size loose{std::max(loose_box.left, loose_box.right) - std::min(loose_box.left, loose_box.right),
                   std::max(loose_box.top, loose_box.bottom) - std::min(loose_box.top, loose_box.bottom)};

  Size glyph{right - left, top - bottom};
  if (!fits(glyph, loose)) {
    // A box the engine reports crosswise, as for some turned glyphs.
    glyph = {top - left, bottom - right};
    if (!fits(glyph, loose)) return false;
  }
  FS_MATRIX matrix{};
  const float scale = api.FPDFText_GetMatrix(text_page, index, &matrix) ? matrix.d : 0.0f;
  const float size = static_cast<float>(api.FPDFText_GetFontSize(text_page, index)) * scale;
  const float threshold = size > 0 ? size * 0.02f : 0.05f;
  return glyph.width > threshold && glyph.height > threshold;
}

}  // namespace

bool is_control_char(char32_t c) { return c < 0x20 || c == 0x7F; }

std::string normalize_control_chars(const PdfiumApi& api, FPDF_TEXTPAGE text_page,
                                    std::string_view text, std::span<const int> char_indices) {
  std::string out;
  out.reserve(text.size());
  const std::u32string code_points = text::utf8_code_points(text);
  for (std::size_t k = 0; k < code_points.size(); ++k) {
    const char32_t c = code_points[k];
    if (!is_control_char(c)) {
      text::append_utf8(out, c);
    } else if (k < char_indices.size() && has_visible_glyph(api, text_page, char_indices[k])) {
      text::append_utf8(out, 0xFFFD);
    } else {
      out += ' ';
    }
  }
  return out;
}

}  // namespace tavorin::pdf
