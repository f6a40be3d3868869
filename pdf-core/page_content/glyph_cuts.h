// A text show written again without some of its glyphs: each glyph taken
// out becomes a TJ number that moves the pen as far as the glyph moved it,
// so every glyph left keeps its exact place and the pen ends where it did.
#pragma once

#include <string>
#include <vector>

#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

// The TJ operator and its array that show `show` (known) without the glyphs
// whose `cut` flag is set (`cut` has one flag per glyph). Glyphs kept are
// written as hexadecimal strings, the numbers between them merged.
std::string show_without_glyphs(const TextShow& show, const std::vector<bool>& cut);

}  // namespace tavorin::pdf
