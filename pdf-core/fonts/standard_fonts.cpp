/*
 * Maps base font names to the standard 14 faces and looks up glyph widths and encoded glyph names
 * in the generated tables. standard_face yields an index laid out like kLatinWidths, four styles
 * per Latin family, with Symbol and ZapfDingbats at 12 and 13. The lookups then binary-search the
 * name-sorted glyph tables or index the 256-entry encoding arrays.
 */
#include "fonts/standard_fonts.h"

#include <algorithm>
#include <span>

#include "fonts/standard_font_widths.h"

namespace tavorin::pdf {

namespace {

using namespace standard_font_data;

// Face indexes after the twelve Latin faces, matching StandardFace::symbolic.
constexpr int kSymbol = 12;
constexpr int kDingbats = 13;

std::string_view without_suffix(std::string_view name, std::string_view suffix) {
  return name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : name;
}

// A name's trailing "MT", "PSMT" or "PS", as TrueType names of these faces carry them.
std::string_view without_vendor(std::string_view name) {
  // For example, the style part "BoldItalicMT" becomes "BoldItalic" and the family
  // "TimesNewRomanPS" becomes "TimesNewRoman".
  return without_suffix(without_suffix(without_suffix(name, "MT"), "PS"), "PS");
}

// Offset within a Latin family, in kLatinWidths order: regular, bold, italic or oblique, then bold
// italic; any other style, such as "Narrow", is not a standard face.
std::optional<int> latin_style(std::string_view style) {
  if (style.empty() || style == "Roman" || style == "Regular") return 0;
  if (style == "Bold") return 1;
  if (style == "Italic" || style == "Oblique") return 2;
  if (style == "BoldItalic" || style == "BoldOblique") return 3;
  return std::nullopt;
}

// The glyphs of Symbol or ZapfDingbats, sorted by name.
std::span<const CodedGlyph> coded_glyphs(StandardFace face) {
  // Any face other than Symbol gets the ZapfDingbats table, so callers pass symbolic faces only.
  if (face.index == kSymbol) return kSymbolGlyphs;
  return kDingbatsGlyphs;
}

const CodedGlyph* coded_glyph(StandardFace face, std::string_view glyph) {
  const auto glyphs = coded_glyphs(face);
  // Binary search needs the table sorted by name; a miss lands on the next name and is rejected by
  // the equality check.
  const auto found =
      std::lower_bound(glyphs.begin(), glyphs.end(), glyph,
                       [](const CodedGlyph& g, std::string_view name) { return g.name < name; });
  return found != glyphs.end() && found->name == glyph ? &*found : nullptr;
}

}  // namespace

std::optional<StandardFace> standard_face(std::string_view base_font) {
  // Splits at the first comma or hyphen, so "Arial,Bold" gives family "Arial" and style "Bold";
  // with neither character, the style is empty.
  const std::size_t split = base_font.find_first_of(",-");
  const std::string_view family = without_vendor(base_font.substr(0, split));
  const std::string_view style =
      split == std::string_view::npos ? std::string_view() : without_vendor(base_font.substr(split + 1));
  // Symbol and ZapfDingbats have no styled variants, so "Symbol,Bold" is not taken for Symbol.
  if (family == "Symbol" && style.empty()) return StandardFace{kSymbol};
  if (family == "ZapfDingbats" && style.empty()) return StandardFace{kDingbats};
  int first = 0;
  if (family == "Helvetica" || family == "Arial") {
    first = 0;
  } else if (family == "Times" || family == "TimesNewRoman") {
    first = 4;
  } else if (family == "Courier" || family == "CourierNew") {
    first = 8;
  } else {
    return std::nullopt;
  }
  const auto offset = latin_style(style);
  if (!offset) return std::nullopt;
  // For example, "Courier-Oblique" gives family base 8 plus italic offset 2, which is face 10.
  return StandardFace{first + *offset};
}

std::optional<double> standard_glyph_width(StandardFace face, std::string_view glyph) {
  if (face.symbolic()) {
    const CodedGlyph* found = coded_glyph(face, glyph);
    if (!found) return std::nullopt;
    return found->width;
  }
  const auto found = std::lower_bound(kLatinGlyphs.begin(), kLatinGlyphs.end(), glyph);
  if (found == kLatinGlyphs.end() || *found != glyph) return std::nullopt;
  // Widths follow the order of kLatinGlyphs, so the found position indexes the face's row.
  return kLatinWidths[static_cast<std::size_t>(face.index)]
                     [static_cast<std::size_t>(found - kLatinGlyphs.begin())];
}

std::string_view builtin_glyph(StandardFace face, unsigned code) {
  if (code > 255) return {};
  // Latin faces name their codes through StandardEncoding, whichever of them it is.
  if (!face.symbolic()) return kStandardEncoding[code];
  const auto glyphs = coded_glyphs(face);
  // The coded tables are sorted by name, not code, so this search is linear; glyphs with code -1
  // never match a code from 0 to 255.
  const auto found = std::find_if(glyphs.begin(), glyphs.end(),
                                  [&](const CodedGlyph& g) { return g.code == static_cast<int>(code); });
  return found == glyphs.end() ? std::string_view() : found->name;
}

std::optional<NamedEncoding> named_encoding(std::string_view name) {
  if (name == "WinAnsiEncoding") return NamedEncoding::WinAnsi;
  if (name == "MacRomanEncoding") return NamedEncoding::MacRoman;
  if (name == "StandardEncoding") return NamedEncoding::Standard;
  return std::nullopt;
}

std::string_view encoded_glyph(NamedEncoding encoding, unsigned code) {
  if (code > 255) return {};
  switch (encoding) {
    case NamedEncoding::WinAnsi: return kWinAnsiEncoding[code];
    case NamedEncoding::MacRoman: return kMacRomanEncoding[code];
    case NamedEncoding::Standard: return kStandardEncoding[code];
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

}  // namespace tavorin::pdf
