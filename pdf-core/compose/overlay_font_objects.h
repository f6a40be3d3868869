// An overlay font written into the saved file's update: a Type 0 font over
// a TrueType CID font whose character codes are its glyph numbers, with the
// widths the engine measures and a map back to the characters for readers
// that extract text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "compose/page_overlays.h"

namespace tavorin::pdf {

// Writes the font's objects through `new_object` (which numbers an object's
// text) and answers the number of its font dictionary; nothing when its
// file cannot be packed.
std::optional<std::uint32_t> write_overlay_font(const OverlayFont& font,
                                                const std::function<std::uint32_t(std::string)>& new_object);

}  // namespace tavorin::pdf
