// The standard 14 fonts as a reader draws them when a file names one
// without a program of its own: which face a base font name stands for,
// the width of each of its glyphs, and the encodings that name the glyphs.
#pragma once

#include <optional>
#include <string_view>

namespace tavorin::pdf {

// Index of a face: 0..11 the Latin faces (Helvetica, Times, Courier, four
// each), then Symbol and ZapfDingbats.
struct StandardFace {
  int index = 0;
  // Symbol and ZapfDingbats: their glyphs are named by their own encoding only.
  bool symbolic() const { return index >= 12; }
};

// The face `base_font` stands for: one of the 14 names, or a name readers
// take for one (Arial for Helvetica, Times New Roman for Times, Courier
// New for Courier, with ",Bold" and the like); nothing for any other.
std::optional<StandardFace> standard_face(std::string_view base_font);

// The width of the glyph named `glyph` (thousandths of the font size), or
// nothing when the face has no such glyph.
std::optional<double> standard_glyph_width(StandardFace face, std::string_view glyph);

// The glyph `code` names in the face's own encoding (StandardEncoding for
// the Latin faces); "" for none.
std::string_view builtin_glyph(StandardFace face, unsigned code);

enum class NamedEncoding { Standard, WinAnsi, MacRoman };

// The encoding a name in a font's /Encoding gives (without its slash).
std::optional<NamedEncoding> named_encoding(std::string_view name);

// The glyph `code` names in `encoding`; "" for none.
std::string_view encoded_glyph(NamedEncoding encoding, unsigned code);

}  // namespace tavorin::pdf
