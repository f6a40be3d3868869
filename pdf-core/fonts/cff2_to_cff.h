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

// The CID-keyed CFF program (registry Adobe, ordering Identity) of the
// 'CFF2' table `cff2`, named `name`, each glyph advancing by its entry of
// `advances` (in font units; a glyph past its end advances by 0). Fails,
// with the reason in Russian, on a table it cannot read whole: damaged
// structures, unknown charstring operators, subroutines nested deeper than
// 10, more than 513 operands, a glyph that unfolds to more than 64 KiB.
std::expected<std::vector<std::uint8_t>, std::string> cff_from_cff2(Bytes cff2, std::string_view name,
                                                                    std::span<const std::uint16_t> advances);

}  // namespace tavorin::fonts
