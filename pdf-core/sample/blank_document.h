// A one-page PDF with an empty page of a given size, for new documents.
#pragma once

#include <cstdint>
#include <vector>

namespace tavorin::pdf {

inline constexpr float kBlankDefaultWidth = 595;  // A4, points
inline constexpr float kBlankDefaultHeight = 842;
inline constexpr float kBlankMinSide = 3;
inline constexpr float kBlankMaxSide = 14400;

// The bytes of a PDF whose single page has no content and no resources.
// Each side (points) is clamped to 3..14400 and written with two decimals.
// Cannot fail.
std::vector<std::uint8_t> blank_document(float width, float height);

}  // namespace tavorin::pdf
