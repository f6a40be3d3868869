// Recognising a picture's format from its leading bytes; a file's name plays
// no part.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavorin::pictures {

enum class PictureFormat { Png, Jpeg, Gif, WebP, Tiff, Bmp };

// The format whose signature the content starts with (only the first 16
// bytes are looked at), or nothing.
std::optional<PictureFormat> recognise_picture_format(std::span<const std::uint8_t> content);

// "PNG", "JPEG", ... for messages.
std::string_view picture_format_name(PictureFormat format);

}  // namespace tavorin::pictures
