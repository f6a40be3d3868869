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
#include <string_view>
#include <vector>

#include "fonts/cff2_tables.h"

namespace tavorin::fonts::cff2 {

struct GlyphSources {
  const Index* global_subrs = nullptr;
  const Index* local_subrs = nullptr;  // of the glyph's Font DICT, or none
  const std::vector<std::uint16_t>* regions = nullptr;
  std::size_t vsindex = 0;  // its Private DICT's
};

// What is left of a whole font's work: numbers and operators to read, and
// bytes of charstrings to write. Each glyph takes its share from it, so a
// font whose every glyph stays under a glyph's own caps still cannot add up
// to hours of work or gigabytes of output.
struct FontBudget {
  std::uint64_t steps = 0;
  std::uint64_t bytes = 0;
};

// Why a glyph was refused for the font's budget rather than its own fault.
inline constexpr std::string_view kFontBudgetSpent = "бюджет шрифта исчерпан";

// The Type 2 charstring of `charstring`, advancing by `width` (relative to
// a nominalWidthX of 0; 0 writes none), its steps and bytes taken from
// `budget`. Fails, in Russian, on a charstring it cannot follow, and with
// kFontBudgetSpent when the budget runs out first.
std::expected<std::vector<std::uint8_t>, std::string> flatten_glyph(Bytes charstring,
                                                                    const GlyphSources& sources,
                                                                    std::int32_t width, FontBudget& budget);

}  // namespace tavorin::fonts::cff2
