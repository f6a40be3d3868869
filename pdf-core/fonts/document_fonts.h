// The fonts that the text of an open document uses, for the object inspector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

struct DocumentFont {
  std::string name;       // base name as the document records it, subset prefix included; never empty
  bool embedded = false;  // the engine reports the font program as embedded
  bool operator==(const DocumentFont&) const = default;
};

// The distinct base font names of the text objects on `max_pages` pages from
// `first_page` (the first pages unless told), ascending by bytes; the first text object showing a name
// decides its embedded flag. Fonts without a name are left out. Takes the PDFium lock itself; never fails
// (what cannot be read is passed over).
std::vector<DocumentFont> list_document_fonts(const OwnedDocument& document, std::uint32_t max_pages,
                                              std::uint32_t first_page = 0);

}  // namespace tavorin::pdf
