// JPEG files a PDF can hold as they are: an image object whose data is the
// file itself shows exactly what decoding it shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavorin::pictures {

struct JpegSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size of `content` when it is a plain JPEG: 8-bit grey or YCbCr,
// Huffman-coded (baseline or progressive), no orientation other than
// upright in its Exif data, and within the decoder's pixel budget. Its
// whole data is read (at an eighth of its size), so a file decode_picture
// would refuse, a cut-short one for instance, is not plain. Nothing
// otherwise.
std::optional<JpegSize> plain_jpeg_size(std::span<const std::uint8_t> content);

}  // namespace tavorin::pictures
