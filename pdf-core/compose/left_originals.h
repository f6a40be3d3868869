// Originals a covered page no longer draws, still named by resources it
// shared with other pages. A page given resources of its own when covered
// leaves the dictionary it shared as it was; when no page left drawing from
// that dictionary draws an original by its name, the name goes, so the
// original is reached from nowhere and leaves the file.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// A page of `file` that still draws with the resources it has there.
struct DrawingPage {
  const PdfValue* page = nullptr;       // its dictionary
  const PdfValue* resources = nullptr;  // its resources (its own or inherited; null: none)
};

// New texts (by object number) of the objects of `holders` (true: a
// resources dictionary; false: an XObject dictionary) with the names
// of `replaced` objects that none of `pages` drawing from them draws taken
// out. A holder none of whose names can go, or whose pages' content cannot
// be read, or which a page draws from through a form or Type3 font that
// borrows its resources, is left out.
std::map<std::uint32_t, std::string> holders_without_originals(const SavedPdf& file,
                                                               const std::map<std::uint32_t, bool>& holders,
                                                               const std::set<std::uint32_t>& replaced,
                                                               const std::vector<DrawingPage>& pages);

}  // namespace tavorin::pdf
