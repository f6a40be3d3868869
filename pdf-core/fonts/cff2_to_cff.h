// CFF2 outlines (variable OpenType fonts and instances of them) written as
// a CID-keyed CFF font program, which PDF readers take in /FontFile3 as
// /CIDFontType0C: no reader of PDF has to know CFF2. The font is written at
// its default instance, each glyph's charstring flattened (its subroutines
// inlined, blends resolved to their default values, widths from the font's
// horizontal metrics) and found by its glyph number as its CID.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/sfnt_bytes.h"

namespace tavorin::fonts {

// What a conversion did: numbers and operators read in the glyphs'
// charstrings (their subroutines unfolded), and bytes of charstrings written.
struct Cff2Work {
  std::uint64_t steps = 0;
  std::uint64_t bytes = 0;
};

// The most one font's glyphs may take all together, far above what every
// glyph of a real font unfolds to (a glyph alone may take 2^20 steps and
// 64 KiB): past them the font is refused rather than converted for minutes
// into gigabytes.
inline constexpr std::uint64_t kMostFontSteps = std::uint64_t{1} << 26;
inline constexpr std::uint64_t kMostFontBytes = std::uint64_t{64} << 20;

// The CID-keyed CFF program (registry Adobe, ordering Identity) of the
// 'CFF2' table `cff2`, named `name`, each glyph advancing by its entry of
// `advances` (in font units; a glyph past its end advances by 0). With
// `outlined`, only the glyphs it marks (and .notdef) keep their outlines;
// the others are written empty, unread, keeping their numbers. Fails, with
// the reason in Russian, on a table it cannot read whole: damaged
// structures, unknown charstring operators, subroutines nested deeper than
// 10, more than 513 operands, a glyph that unfolds to more than 64 KiB,
// glyphs that unfold past the font's budget. `work`, when given, is what
// was done, refused or not.
std::expected<std::vector<std::uint8_t>, std::string> cff_from_cff2(
    Bytes cff2, std::string_view name, std::span<const std::uint16_t> advances,
    const std::vector<bool>* outlined = nullptr, Cff2Work* work = nullptr);

}  // namespace tavorin::fonts
