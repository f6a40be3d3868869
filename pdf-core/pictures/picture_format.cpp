/*
 * Maps a content's leading bytes to a PictureFormat by fixed signatures, checked in a fixed order
 * so that the first match wins. It also names each format for messages.
 */
#include "pictures/picture_format.h"

#include <algorithm>
#include <cstring>

namespace tavorin::pictures {

namespace {

bool starts_with(std::span<const std::uint8_t> content, std::string_view signature, std::size_t offset = 0) {
  return content.size() >= offset + signature.size() &&
         std::memcmp(content.data() + offset, signature.data(), signature.size()) == 0;
}

}  // namespace

std::optional<PictureFormat> recognise_picture_format(std::span<const std::uint8_t> content) {
  // At most 16 bytes are compared. Shorter content simply fails every signature it is too short
  // for.
  const auto head = content.first(std::min<std::size_t>(content.size(), 16));
  using namespace std::string_view_literals;
  if (starts_with(head, "\x89PNG\r\n\x1a\n"sv)) return PictureFormat::Png;
  if (starts_with(head, "\xff\xd8\xff"sv)) return PictureFormat::Jpeg;
  if (starts_with(head, "GIF89a"sv) || starts_with(head, "GIF87a"sv)) return PictureFormat::Gif;
  // WebP needs RIFF at the start and WEBP at offset 8. The four bytes between them are not
  // checked.
  if (starts_with(head, "RIFF"sv) && starts_with(head, "WEBP"sv, 8)) return PictureFormat::WebP;
  if (starts_with(head, "MM\x00\x2a"sv) || starts_with(head, "II\x2a\x00"sv)) {
    return PictureFormat::Tiff;
  }
  if (starts_with(head, "BM"sv)) return PictureFormat::Bmp;
  return std::nullopt;
}

std::string_view picture_format_name(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::WebP: return "WebP";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::Bmp: return "BMP";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

}  // namespace tavorin::pictures
