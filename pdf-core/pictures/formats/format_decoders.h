// One decoder per format, behind decode_picture. Each gets content that
// starts with its format's signature and answers 8-bit RGBA or a description
// of the failure (without the format's name: decode_picture adds it).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "pictures/decoded_picture.h"

namespace tavorin::pictures::formats {

using DecodeResult = std::expected<DecodedPicture, std::string>;

DecodeResult decode_png(std::span<const std::uint8_t> content);
DecodeResult decode_jpeg(std::span<const std::uint8_t> content);
DecodeResult decode_gif(std::span<const std::uint8_t> content);
DecodeResult decode_webp(std::span<const std::uint8_t> content);
DecodeResult decode_tiff(std::span<const std::uint8_t> content);
DecodeResult decode_bmp(std::span<const std::uint8_t> content);

// A zero-filled RGBA buffer for a picture of this size, or the description of
// a picture too large for kDecodedPixelLimit (checked before allocating).
std::expected<DecodedPicture, std::string> allocate_picture(std::uint64_t width, std::uint64_t height);

}  // namespace tavorin::pictures::formats
