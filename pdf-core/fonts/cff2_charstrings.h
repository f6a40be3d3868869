// One CFF2 glyph's charstring written as a Type 2 charstring of its own:
// subroutines inlined, blends resolved to their default values, vsindex
// dropped, hint masks copied with the stem count that sizes them, the width
// in front and endchar at the end. Paths are written as rmoveto, rlineto,
// rrcurveto and the flex operators, and long argument lists are split, so
// that no operator takes more than Type 2's 48 operands.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "fonts/cff2_tables.h"

namespace tavorin::fonts::cff2 {

struct GlyphSources {
  const Index* global_subrs = nullptr;
  const Index* local_subrs = nullptr;  // of the glyph's Font DICT, or none
  const std::vector<std::uint16_t>* regions = nullptr;
  std::size_t vsindex = 0;  // its Private DICT's
};

// The Type 2 charstring of `charstring`, advancing by `width` (relative to
// a nominalWidthX of 0; 0 writes none). Fails, in Russian, on a charstring
// it cannot follow.
std::expected<std::vector<std::uint8_t>, std::string> flatten_glyph(Bytes charstring,
                                                                    const GlyphSources& sources,
                                                                    std::int32_t width);

}  // namespace tavorin::fonts::cff2
