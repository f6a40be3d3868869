// Pages of the first source that the output leaves out, taken out of the
// file so that nothing reaches them any more: the pages and what only they
// hold are written nowhere. Named destinations, article threads and the
// logical structure that led to them follow; a link or action of a page
// that stays and led to one of them leads nowhere.
#pragma once

#include <set>

#include <qpdf/QPDF.hh>

namespace tavorin::pdf {

// `gone` holds the page dictionaries left out and the annotations and
// fields only they had. Each becomes null in `file`, read first: an object
// read later from the same object stream would otherwise be read anew and
// undo its replacement. Then the named destinations (/Dests and the /Names
// tree) lose those to a page that went or to none, threads lose the beads on such
// pages (a thread without beads goes), and the structure tree loses the
// elements of such pages (with their entries in the parent tree). Linear
// in the objects read.
void forget_pages_left_out(QPDF& file, const std::set<QPDFObjGen>& gone);

}  // namespace tavorin::pdf
