// Links on the pages taken from a later source lead to the output's copies
// of the pages they led to there. Copied as they are, a link named its
// destination in the source's own name tree, which the output does not
// have (or has with the first source's pages under the same names), or
// lost its page when that page was copied after it.
#pragma once

#include <span>
#include <vector>

#include "compose/assembly_sources.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// `output_pages[i]` is the output page made of `pages[i]`; the pages of the
// first planned page's source are its own and keep their links. A link to
// a page not taken loses its destination. Linear in the links.
void lead_copied_links(std::span<const PlannedPage> pages, const std::vector<QPDFObjectHandle>& output_pages,
                       const SourceFiles& sources, const FirstUses& first_uses);

}  // namespace tavorin::pdf
