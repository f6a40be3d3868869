// The picture decoder: PNG, JPEG, GIF, WebP, TIFF and BMP, recognised by
// their leading bytes, decoded to 8-bit RGBA (the first frame of an
// animation, the first page of a multi-page TIFF).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "pictures/decoded_picture.h"

namespace tavorin::pictures {

// Decodes a whole picture file held in memory. Every pixel layout (grey,
// palette, 16-bit samples, CMYK, with or without alpha) becomes 8-bit RGBA,
// opaque where the picture has no alpha. The picture's size is checked
// against kDecodedPixelLimit from its header before its pixels are
// allocated. A failure answers a text describing the problem, in the
// application's language (for example "PNG: данные обрываются раньше конца
// картинки"). A picture may come back 0 pixels wide or high when its format
// allows that; the caller decides what to do with it.
std::expected<DecodedPicture, std::string> decode_picture(std::span<const std::uint8_t> content);

}  // namespace tavorin::pictures
