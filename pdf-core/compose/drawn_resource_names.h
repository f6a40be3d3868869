// The names a content draws from a resources dictionary of a saved file, as
// far as they can be told: what a rewritten page or form may keep of the
// resources it had, and what a shared dictionary may drop.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// Kind of resource -> the names of it drawn (escapes read).
using DrawnNames = std::map<std::string, std::set<std::string>, std::less<>>;

// The names `content` draws from `resources` (null: none), those drawn by
// the forms and Type3 fonts it draws that have no resources of their own
// (which look their names up in these) included; nothing when they cannot be
// told: the syntax of a content cannot be followed, or the content of such a
// form or glyph cannot be read.
std::optional<DrawnNames> drawn_resource_names(const SavedPdf& file, const PdfValue* resources,
                                               std::string_view content);

}  // namespace tavorin::pdf
