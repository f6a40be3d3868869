// The outline of an output put together from several sources: the first
// source's outline as it is, then each later source's, its bookmarks led
// to the output's copies of their pages (a bookmark whose page was not
// taken leads nowhere, and the saving drops it as it drops the first
// source's).
#pragma once

#include <span>

#include "compose/assembly_sources.h"
#include "plan/edit_plan.h"

namespace tavorin::pdf {

void join_outlines(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources,
                   const FirstUses& first_uses);

}  // namespace tavorin::pdf
