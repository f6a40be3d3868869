// Page labels of an output: each page keeps the label it had in its source
// ("iii", "A-2"), the labels of a source without any counting on from the
// output page's place, the way `qpdf --pages` numbers them.
#pragma once

#include <span>

#include "compose/assembly_sources.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

// Sets (or, when no source has labels, leaves out) `output`'s page labels
// for `pages`, its pages in order.
void set_page_labels(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources);

}  // namespace tavorin::pdf
