// Which characters each font of an open document is used for, so the page
// can offer the document's own fonts for text they can show.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/owned_document.h"

namespace tavorin::pdf {

// Font name (base name without a subset prefix; may be empty) and its
// characters as UTF-8: each distinct character once, ascending by code
// point, control characters U+0000-U+001F and U+007F left out.
using FontRepertoire = std::vector<std::pair<std::string, std::string>>;

// The repertoire of the text objects on the first `max_pages` pages, names
// ascending by bytes. A font is listed even when its text objects hold no
// usable character. Takes the PDFium lock itself; never fails.
FontRepertoire collect_font_repertoire(const OwnedDocument& document, std::uint32_t max_pages);

}  // namespace tavorin::pdf
