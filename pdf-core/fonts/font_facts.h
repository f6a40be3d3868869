// What a PDF needs to know of a TrueType or OpenType font it embeds: its
// PostScript name, its metrics for the font descriptor, and the glyph each
// character of its text is drawn with.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>

namespace tavorin::fonts {

struct FontFacts {
  std::string postscript_name;  // printable ASCII; the family's when the font names none
  unsigned units_per_em = 1000;
  // In font units: the box around every glyph, the ascent above and the
  // descent below the baseline (negative), the height of capitals.
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int ascent = 0, descent = 0, cap_height = 0;
  std::map<char32_t, std::uint16_t> glyphs;  // the characters asked for that the font maps
  bool truetype_outlines = false;            // a 'glyf' table, as an embedded TrueType font needs
};

// The facts of the (first) font of `file` for `characters`. Fails with the
// reason when the bytes are no font.
std::expected<FontFacts, std::string> font_facts(std::span<const std::uint8_t> file,
                                                 std::u32string_view characters);

}  // namespace tavorin::fonts
