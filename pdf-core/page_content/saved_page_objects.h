// A page of a saved file found by its index, and its content read into the
// objects the engine makes of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/saved_pdf_objects.h"
#include "page_content/content_objects.h"
#include "page_content/text_glyphs.h"

namespace tavorin::pdf {

struct SavedPageObject {
  PdfObject object;
  std::optional<PdfValue> resources;  // its own or inherited from the tree; nothing: none
};

// Page `index` of `file`, found down its page tree by the kids' counts;
// nothing when the tree cannot be followed there.
std::optional<SavedPageObject> find_saved_page(const SavedPdf& file, std::uint32_t index);

struct PageContentObjects {
  std::string content;
  std::vector<ContentToken> tokens;
  std::vector<ContentObject> objects;
  std::vector<TextShow> shows;  // every text show, its glyphs followed where its font is read
};

// The content of `page` read by the engine's rules, with the names of its
// resources told apart (pictures, forms, shadings); nothing when a stream
// cannot be decoded or the content's syntax cannot be followed.
std::optional<PageContentObjects> read_page_content_objects(const SavedPdf& file,
                                                            const SavedPageObject& page);

}  // namespace tavorin::pdf
