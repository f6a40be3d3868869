// Putting a picture on a page of an open document as a new image object: a
// live edit, made at once in the engine document.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// A picture as the page sends it: 8-bit RGBA, rows from the top, not
// premultiplied, meant to be width × height × 4 bytes.
struct ImageInput {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Adds `image` to page `page_index` of `document`, `width_pt` × `height_pt`
// points large and upright on the page as displayed, the lower-left corner
// of its displayed box at (x, y) points from the displayed lower-left corner
// of the visible area. Answers the new object's index in the page's object
// list. Takes the PDFium lock itself (the caller holds the registry mutex).
//
// Checks first, leaving the document untouched: Unsupported "размер картинки
// должен быть больше нуля" (a placement side not above 0); Malformed "пустая
// картинка" (a zero picture side), "картинка обещает {w}×{h} точек, а данных
// на {n} байт вместо {m}" (rgba of another length). From then on the
// document is marked edited, whatever happens: Malformed "повреждённая
// картинка", Pdfium errors for engine refusals, NoSuchPage for a page that
// cannot be loaded, and the placement's own errors.
std::expected<std::uint32_t, CoreError> add_image_to_page(OwnedDocument& document, std::uint32_t page_index,
                                                          ImageInput image, float x, float y, float width_pt,
                                                          float height_pt);

}  // namespace tavorin::pdf
