// The output's form following its pages: a field goes when every widget it
// has was on a page left out, a parent keeps only the kids that stay, and
// what was on a left-out page is written nowhere.
#pragma once

#include <set>
#include <vector>

#include <qpdf/QPDF.hh>

namespace tavorin::pdf {

// Takes out of `file`'s form the fields whose widgets are all on pages that
// are not `kept` (`pages` is every page, in order), before anything else
// changes. Answers the annotations only those pages had and the fields that
// went, to be written nowhere.
std::set<QPDFObjGen> drop_pages_fields(QPDF& file, const std::vector<QPDFObjectHandle>& pages,
                                       const std::vector<bool>& kept);

// The form of the finished output: a widget no output page shows (a kid a
// later source's field brought along from a page not taken) leaves its
// field, which goes when no kid stays; no field at all drops the form.
void keep_reached_fields(QPDF& file, const std::vector<QPDFObjectHandle>& output_pages);

}  // namespace tavorin::pdf
