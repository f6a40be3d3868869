// The outline of an output put together from several sources: the first
// source's outline, then each later source's, its bookmarks led to the
// output's copies of their pages. A bookmark whose page was not taken goes,
// or, when bookmarks below it stay, keeps its title and loses where it led.
#pragma once

#include <span>

#include "compose/assembly_sources.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

void join_outlines(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources,
                   const FirstUses& first_uses, bool first_lost_pages);

}  // namespace tavorin::pdf
