// The advance widths of the standard 14 fonts' glyphs (thousandths of the
// font size) and the encodings that name them, as standard_font_widths.py
// writes them into standard_font_widths.cpp. Read through standard_fonts.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavorin::pdf::standard_font_data {

inline constexpr std::size_t kLatinGlyphCount = 229;
inline constexpr std::size_t kLatinFontCount = 12;

// A glyph of Symbol or ZapfDingbats: its code in the font's own encoding
// (-1: none), its name and its width.
struct CodedGlyph {
  int code = -1;
  std::string_view name;
  std::uint16_t width = 0;
};

// The Latin glyph names, sorted, and each Latin font's widths in that order:
// Helvetica, its Bold, Oblique and BoldOblique, then Times-Roman, Bold,
// Italic, BoldItalic, then Courier, Bold, Oblique, BoldOblique.
extern const std::array<std::string_view, kLatinGlyphCount> kLatinGlyphs;
extern const std::array<std::array<std::uint16_t, kLatinGlyphCount>, kLatinFontCount> kLatinWidths;
// Sorted by name.
extern const std::array<CodedGlyph, 191> kSymbolGlyphs;
extern const std::array<CodedGlyph, 203> kDingbatsGlyphs;
// Glyph names by code; "" for a code without a glyph.
extern const std::array<std::string_view, 256> kStandardEncoding;
extern const std::array<std::string_view, 256> kWinAnsiEncoding;
extern const std::array<std::string_view, 256> kMacRomanEncoding;

}  // namespace tavorin::pdf::standard_font_data
