// The samples of a JPEG-compressed (DCTDecode) picture of a PDF, decoded as
// the picture's colour space holds them, so that a copy of it can be
// written without loss.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavorin::pdf {

// The samples of the JPEG data `data`, `components` (1: grey, 3: colour,
// its YCbCr turned into RGB as readers draw it) 8-bit samples a pixel, row
// after row, when it is `width` x `height` pixels of that many components
// and no more than `most_samples`; nothing otherwise, or when it cannot be
// decoded.
std::optional<std::string> dct_samples(std::span<const std::uint8_t> data, int components, std::size_t width,
                                       std::size_t height, std::size_t most_samples);

}  // namespace tavorin::pdf
