/*
 * Picks a decoder by the format recognised from the leading bytes and puts the format's name
 * before any error a decoder returns. allocate_picture gives decoders an RGBA buffer sized by
 * rgba_byte_count, which turns down sizes it refuses before any memory is taken.
 */
#include "pictures/decode_picture.h"

#include <fmt/format.h>

#include "pictures/formats/format_decoders.h"
#include "pictures/picture_format.h"

namespace tavorin::pictures {

namespace formats {

// The byte count is checked before width and height are narrowed to 32 bits; its error is passed
// on unchanged.
std::expected<DecodedPicture, std::string> allocate_picture(std::uint64_t width, std::uint64_t height) {
  auto bytes = rgba_byte_count(width, height);
  if (!bytes) return std::unexpected(bytes.error());
  DecodedPicture picture;
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.rgba.resize(*bytes);
  return picture;
}

}  // namespace formats

std::expected<DecodedPicture, std::string> decode_picture(std::span<const std::uint8_t> content) {
  const auto format = recognise_picture_format(content);
  if (!format) {
    return std::unexpected(std::string("формат не распознан: это не PNG, JPEG, GIF, WebP, TIFF или BMP"));
  }
  formats::DecodeResult result = [&] {
    switch (*format) {
      case PictureFormat::Png: return formats::decode_png(content);
      case PictureFormat::Jpeg: return formats::decode_jpeg(content);
      case PictureFormat::Gif: return formats::decode_gif(content);
      case PictureFormat::WebP: return formats::decode_webp(content);
      case PictureFormat::Tiff: return formats::decode_tiff(content);
      case PictureFormat::Bmp: return formats::decode_bmp(content);
    }
    // Reached only for a format value outside the cases listed above.
    return formats::DecodeResult(std::unexpected(std::string("неизвестный формат")));
  }();
  if (!result) {
    // The failure reads as the format's name, a colon, then the decoder's own text.
    return std::unexpected(fmt::format("{}: {}", picture_format_name(*format), result.error()));
  }
  return result;
}

}  // namespace tavorin::pictures
