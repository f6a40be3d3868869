// Cutting a font file down to the glyphs some characters need, so that a
// document embeds only what its texts show.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tavorin::fonts {

// A font file holding, of the font in `file` (of a collection its first
// font), only the glyphs for `characters` and the glyphs those depend on
// (composites, .notdef). Every glyph keeps its number from the whole font,
// so text set in a smaller cut shows the same glyphs in a larger one; the
// character map keeps exactly the requested characters the font has. Tables
// for text shaping, which a PDF never uses, are left out. Its PostScript
// name is the whole font's behind a subset tag (six capital letters and a
// plus sign) that differs between different character sets, so that two
// cuts of one font are never taken for one another. A font with CFF2
// outlines the subsetter cannot follow is cut by writing the outlines of
// just those glyphs as CFF (the others left empty, the character map
// whole), or refused with the
// reason they cannot be written ("контуры CFF2 ..."). Fails with the
// subsetter's refusal.
std::expected<std::vector<std::uint8_t>, std::string> subset_font(std::span<const std::uint8_t> file,
                                                                  const std::u32string& characters);

// The smallest character the font's character map covers, if any.
std::expected<char32_t, std::string> first_mapped_character(std::span<const std::uint8_t> file);

}  // namespace tavorin::fonts
