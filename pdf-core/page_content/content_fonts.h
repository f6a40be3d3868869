// What a cover needs to know of a font to find each glyph a text show
// draws: how many bytes each character code takes and how far each glyph
// moves the pen, read from the font's dictionary in a saved file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

struct ContentFont {
  int code_bytes = 1;  // 1 for simple fonts, 2 for composite fonts with an Identity encoding
  // Glyph widths by code (a composite font: by CID, which Identity makes the
  // code), in glyph space; `scale` turns them into text space per unit of
  // font size (1/1000, or a Type3 font's matrix).
  std::map<std::uint32_t, double> widths;
  double default_width = 0;
  double scale = 0.001;
  // Height of the middle of a glyph's box above the baseline, in text space
  // per unit of font size.
  double middle = 0.3;

  double width_of(std::uint32_t code) const {
    const auto found = widths.find(code);
    return (found == widths.end() ? default_width : found->second) * scale;
  }
};

// The font `font` (a dictionary or a reference to one) of `file`, or
// nothing when its glyphs cannot be told apart and measured from its
// dictionary: a simple font without /Widths that is not one of the standard
// 14 (whose widths every reader knows) or has a program of its own, a
// composite font with another encoding than Identity-H, vertical writing.
std::optional<ContentFont> read_content_font(const SavedPdf& file, const PdfValue& font);

// `value` itself, or the object it refers to (nothing when that cannot be
// read or is a stream).
std::optional<PdfValue> resolved_value(const SavedPdf& file, const PdfValue& value);

}  // namespace tavorin::pdf
