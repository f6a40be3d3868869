// The own rotation of pages of an open document, read when first needed:
// opening answers sizes alone, since a rotation can only be read from a
// loaded (parsed) page.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"

namespace tavorin::pdf {

// The rotation of each page of `pages`, in the same order: 0, 90, 180 or
// 270 (the engine's quarter turns 0..3; any other answer reads 0). A page
// loaded before answers at once; any other is loaded to be read and closed
// again. A page that cannot be loaded reads 0; an index at or past the page
// count is NoSuchPage. Takes the PDFium lock itself.
std::expected<std::vector<std::uint32_t>, CoreError> page_rotations(const OwnedDocument& document,
                                                                    std::span<const std::uint32_t> pages);

}  // namespace tavorin::pdf
