// The resources of a content written again without what covers took: a
// name the new content no longer draws is left out, so the page (or the
// form's copy) does not keep reaching the original form or picture the
// covered parts of which it no longer shows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// Kind of resource -> (name, value text) entries to add.
using AddedNames = std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>>;

// The text of the resources dictionary `resources` of `file` (null: none)
// for `content` alone: each kind of named resources written in place with
// only the names the content uses (with the forms and Type3 fonts that
// borrow these resources), and `added` set in it. When what is drawn cannot
// be told (drawn_resource_names.h), every name stays.
std::string resources_for(const SavedPdf& file, const PdfValue* resources, std::string_view content,
                          const AddedNames& added);

}  // namespace tavorin::pdf
