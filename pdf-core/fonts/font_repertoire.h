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

// The repertoire of the text objects on `max_pages` pages from `first_page`
// (the first pages unless told), names ascending by bytes. A font is listed
// even when its text objects hold no usable character. An object's
// characters are those its page's text says it drew, so the page asks in
// pieces of pages and joins them: the union of the pieces is the answer of
// the whole. Takes the PDFium lock itself; never fails.
FontRepertoire collect_font_repertoire(const OwnedDocument& document, std::uint32_t max_pages,
                                       std::uint32_t first_page = 0);

}  // namespace tavorin::pdf
