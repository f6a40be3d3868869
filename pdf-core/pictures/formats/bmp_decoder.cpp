// BMP, read by hand: the core, info and V2 to V5 headers; 1, 2, 4 and 8-bit
// palette pictures, 16, 24 and 32-bit pictures with or without bit-field
// masks, and the RLE8 and RLE4 compressions. Embedded JPEG or PNG data is
// not supported.
#include <bit>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "pictures/formats/format_decoders.h"

namespace tavorin::pictures::formats {

namespace {

// Values of the info header's compression field; kJpeg and kPng are named so they can be refused
// with their own message.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5,
                        kAlphaBitFields = 6;

// Shared message for every read past the end of the content.
const std::string kTruncated = "данные обрываются раньше конца картинки";

// Little-endian reads at file-relative offsets; u16, u32 and at do no bounds checks, so each read
// follows a has check that covers it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> content) : content_(content) {}
  // Compares length with the bytes left instead of adding, so offset + length cannot overflow:
  // with 10 bytes, has(8, 3) tests 3 <= 2 and fails.
  bool has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= content_.size() && length <= content_.size() - offset;
  }
  std::uint16_t u16(std::size_t offset) const {
    return std::uint16_t(content_[offset] | (content_[offset + 1] << 8));
  }
  std::uint32_t u32(std::size_t offset) const {
    return std::uint32_t(content_[offset]) | (std::uint32_t(content_[offset + 1]) << 8) |
           (std::uint32_t(content_[offset + 2]) << 16) | (std::uint32_t(content_[offset + 3]) << 24);
  }
  std::uint8_t at(std::size_t offset) const { return content_[offset]; }
  std::size_t size() const { return content_.size(); }

 private:
  std::span<const std::uint8_t> content_;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// One colour channel under a bit-field mask, scaled to 8 bits.
struct Channel {
  // mask as read, shift to its lowest set bit, and max as the mask shifted down, the largest raw
  // value.
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;

  // A zero mask is valid and gives a channel that reports its absent value; a non-zero mask must
  // be one run of set bits.
  static std::optional<Channel> from_mask(std::uint32_t mask) {
    Channel channel;
    if (mask == 0) return channel;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> channel.shift;
    // Shifted down, a contiguous mask is 2^n - 1 and shares no bit with itself plus 1: 0x03e0
    // gives shift 5 and 0x1f, accepted; 0x5 gives 0b101, and 0b101 & 0b110 is non-zero, refused.
    if ((bits & (bits + 1)) != 0) return std::nullopt;  // holes in the mask
    channel.max = bits;
    return channel;
  }
  std::uint8_t value(std::uint32_t pixel, std::uint8_t absent) const {
    if (mask == 0) return absent;
    const std::uint64_t raw = (pixel & mask) >> shift;
    // Scales 0..max to 0..255, rounded to nearest: with 5 bits, raw 16 gives (4080 + 15) / 31 =
    // 132 and raw 31 gives 255; max is 64-bit so raw × 255 cannot overflow.
    return static_cast<std::uint8_t>((raw * 255 + max / 2) / max);
  }
};

// Width and height are 64-bit so a signed 32-bit height can be negated later without overflow.
struct Header {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top to bottom
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colours_used = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool has_masks = false;
  // palette_entry is 4 bytes (blue, green, red, unused) for info headers and 3 for the 12-byte
  // core header.
  std::size_t palette_offset = 0;
  std::size_t palette_entry = 4;
  // From the file header: where pixel or RLE data begins, and the bound the palette may not reach.
  std::uint32_t data_offset = 0;
};

std::expected<Header, std::string> read_header(const ByteReader& in) {
  // 18 bytes cover the 14-byte file header and the header size field read next; offsets here count
  // from the start of the file.
  if (!in.has(0, 18)) return std::unexpected(kTruncated);
  Header header;
  header.data_offset = in.u32(10);
  const std::uint32_t size = in.u32(14);
  // The whole declared header must be present before any field in it is read.
  if (!in.has(14, size)) return std::unexpected(kTruncated);
  if (size == 12) {
    // The 12-byte core header holds unsigned 16-bit sizes, so it cannot mark rows as top-down.
    header.width = in.u16(18);
    header.height = in.u16(20);
    header.bits = in.u16(24);
    header.palette_entry = 3;
  } else if (size >= 40) {
    // Info headers hold signed 32-bit sizes; the cast sign-extends so a negative height keeps its
    // sign in 64 bits.
    header.width = static_cast<std::int32_t>(in.u32(18));
    header.height = static_cast<std::int32_t>(in.u32(22));
    header.bits = in.u16(28);
    header.compression = in.u32(30);
    header.colours_used = in.u32(46);
    // Longer headers carry the masks themselves: red, green and blue from 52 bytes, alpha from 56.
    if (size >= 52) {
      for (int i = 0; i < 3; ++i) header.masks[i] = in.u32(54 + 4 * i);
      header.has_masks = true;
    }
    if (size >= 56) header.masks[3] = in.u32(66);
  } else {
    return std::unexpected(fmt::format("неизвестный заголовок длиной {} байт", size));
  }
  // The palette follows the header; 14 is the file header's size.
  header.palette_offset = 14 + size;
  // With the short info header the masks follow it.
  if (size == 40 && (header.compression == kBitFields || header.compression == kAlphaBitFields)) {
    const int count = header.compression == kAlphaBitFields ? 4 : 3;
    if (!in.has(header.palette_offset, 4 * count)) return std::unexpected(kTruncated);
    for (int i = 0; i < count; ++i) header.masks[i] = in.u32(header.palette_offset + 4 * i);
    header.has_masks = true;
    // The colour table then starts after the three or four masks.
    header.palette_offset += 4 * count;
  }
  return header;
}

std::expected<std::vector<Rgb>, std::string> read_palette(const ByteReader& in, const Header& header) {
  std::uint64_t count = header.colours_used;
  // colours_used of 0, or more than the depth allows, means the full 2^bits entries.
  if (count == 0 || count > (1u << header.bits)) count = 1u << header.bits;
  std::vector<Rgb> palette;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = header.palette_offset + i * header.palette_entry;
    // Reading stops at the end of the file or where the pixel data begins.
    if (!in.has(at, 3) || at + 3 > header.data_offset) break;  // a short palette: the rest is black
    palette.push_back({in.at(at + 2), in.at(at + 1), in.at(at)});
  }
  if (palette.empty()) return std::unexpected(std::string("нет таблицы цветов"));
  // Zero-filled to 2^bits, so any index a pixel can hold is in range: an 8-bit picture listing 2
  // colours gets 254 black entries.
  palette.resize(std::size_t(1) << header.bits);
  return palette;
}

// Alpha defaults to opaque.
void put(std::uint8_t* out, Rgb colour, std::uint8_t alpha = 255) {
  out[0] = colour.r, out[1] = colour.g, out[2] = colour.b, out[3] = alpha;
}

// Rows in the file are bottom-up unless the height is negative.
std::size_t output_row(const Header& header, std::uint64_t file_row, std::uint64_t height) {
  // Bottom-up: with a height of 3, file row 0 becomes output row 2.
  return header.height < 0 ? file_row : height - 1 - file_row;
}

// Whether every row of an uncompressed picture lies in the file: checked
// before the picture's buffer is taken, so a short file that claims a large
// picture costs nothing.
bool uncompressed_rows_present(const ByteReader& in, const Header& header, std::uint64_t width,
                               std::uint64_t height) {
  // Rows are padded to a multiple of 4 bytes, but the last row needs only its pixel bytes: width
  // 37 at 24 bits gives stride 112 and 111, so 23 rows need 22 × 112 + 111 = 2575 bytes from the
  // data offset.
  const std::uint64_t stride = (width * header.bits + 31) / 32 * 4;
  const std::uint64_t last_row_bytes = (width * header.bits + 7) / 8;
  // Height 0 needs nothing and keeps height - 1 from wrapping around.
  return height == 0 || in.has(header.data_offset, stride * (height - 1) + last_row_bytes);
}

std::expected<void, std::string> read_uncompressed(const ByteReader& in, const Header& header,
                                                   const std::vector<Rgb>& palette, DecodedPicture& picture) {
  const std::uint64_t width = picture.width, height = picture.height;
  const std::uint64_t stride = (width * header.bits + 31) / 32 * 4;
  if (!uncompressed_rows_present(in, header, width, height)) return std::unexpected(kTruncated);

  std::uint32_t default_masks[4] = {0, 0, 0, 0};
  // Without bit fields, 16-bit pixels are read as 5-5-5 and 32-bit as 8-8-8, with no alpha mask so
  // alpha is opaque; other depths leave every mask zero.
  if (header.bits == 16) default_masks[0] = 0x7c00, default_masks[1] = 0x03e0, default_masks[2] = 0x001f;
  if (header.bits == 32) default_masks[0] = 0xff0000, default_masks[1] = 0xff00, default_masks[2] = 0xff;
  // Any compression other than kRgb that reaches this function is a bit-field kind, whose masks
  // come from the header.
  const bool use_masks = header.compression != kRgb;
  Channel channels[4];
  for (int i = 0; i < 4; ++i) {
    auto channel = Channel::from_mask(use_masks ? header.masks[i] : default_masks[i]);
    // A mask with gaps refuses the picture.
    if (!channel) return std::unexpected(std::string("недопустимая битовая маска"));
    channels[i] = *channel;
  }

  for (std::uint64_t row = 0; row < height; ++row) {
    const std::size_t base = header.data_offset + row * stride;
    // out starts the output row and advances one pixel per x.
    std::uint8_t* out = picture.rgba.data() + output_row(header, row, height) * width * 4;
    for (std::uint64_t x = 0; x < width; ++x, out += 4) {
      switch (header.bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
          const std::uint64_t bit = x * header.bits;
          const unsigned byte = in.at(base + bit / 8);
          // Indices are packed from the most significant bits: at 4 bits, x = 0 shifts by 4 to the
          // high nibble and x = 1 by 0 to the low one.
          const unsigned index = (byte >> (8 - header.bits - bit % 8)) & ((1u << header.bits) - 1);
          put(out, palette[index]);
          break;
        }
        // Stored blue, green, red.
        case 24: put(out, {in.at(base + x * 3 + 2), in.at(base + x * 3 + 1), in.at(base + x * 3)}); break;
        case 16:
        case 32: {
          const std::uint32_t pixel = header.bits == 16 ? in.u16(base + x * 2) : in.u32(base + x * 4);
          put(out, {channels[0].value(pixel, 0), channels[1].value(pixel, 0), channels[2].value(pixel, 0)},
              channels[3].value(pixel, 255));
          break;
        }
      }
    }
  }
  return {};
}

// RLE8 and RLE4: pixels the stream skips stay transparent.
std::expected<void, std::string> read_run_length(const ByteReader& in, const Header& header,
                                                 const std::vector<Rgb>& palette, DecodedPicture& picture) {
  // RLE4 runs alternate the high and low nibble of their value byte.
  const bool four = header.compression == kRle4;
  const std::uint64_t width = picture.width, height = picture.height;
  std::uint64_t x = 0, row = 0;
  std::size_t at = header.data_offset;
  // Pixels of a run that reach past the row's end are dropped: common
  // encoders pad runs to the stored row width.
  auto emit = [&](unsigned index) -> std::expected<void, std::string> {
    // The row is checked before writing, so a run below the last row fails; x keeps advancing past
    // the width, so every later pixel of that row is dropped too.
    if (row >= height) return std::unexpected(std::string("RLE: данные выходят за нижний край картинки"));
    if (x < width) {
      put(picture.rgba.data() + (output_row(header, row, height) * width + x) * 4, palette[index]);
    }
    ++x;
    return {};
  };
  for (;;) {
    // Codes come as byte pairs; fewer than two bytes left ends the stream.
    if (!in.has(at, 2)) {
      if (row >= height) return {};  // every row is there; only the end marker is missing
      return std::unexpected(kTruncated);
    }
    // count > 0 is an encoded run of count pixels; count 0 is an escape chosen by value.
    const unsigned count = in.at(at), value = in.at(at + 1);
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        const unsigned index = four ? ((i % 2 == 0) ? value >> 4 : value & 15) : value;
        if (auto ok = emit(index); !ok) return ok;
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      // Rows count upward from the file's bottom row.
      ++row;
      continue;
    }
    if (value == 1) return {};  // end of bitmap
    if (value == 2) {           // move right and up
      if (!in.has(at, 2)) return std::unexpected(kTruncated);
      // The delta adds to x and row, and since rows are bottom-up, row moves up the picture;
      // landing exactly on x = width or row = height is allowed.
      x += in.at(at);
      row += in.at(at + 1);
      at += 2;
      if (x > width || row > height) return std::unexpected(std::string("RLE: смещение за пределы картинки"));
      continue;
    }
    // Absolute run of `value` pixels, padded to a 16-bit boundary.
    const std::size_t bytes = four ? (value + 1) / 2 : value;
    if (!in.has(at, bytes)) return std::unexpected(kTruncated);
    for (unsigned i = 0; i < value; ++i) {
      const unsigned byte = in.at(at + (four ? i / 2 : i));
      const unsigned index = four ? ((i % 2 == 0) ? byte >> 4 : byte & 15) : byte;
      if (auto ok = emit(index); !ok) return ok;
    }
    // RLE4 packs two indices per byte: 5 pixels take 3 bytes plus 1 padding byte, so at moves by
    // 4.
    at += bytes + (bytes % 2);
  }
}

}  // namespace

// All header checks and the size limit run, and for uncompressed data the rows are checked to be
// present, before allocate_picture takes the buffer; RLE data has no length to check ahead and is
// read into the allocated picture.
DecodeResult decode_bmp(std::span<const std::uint8_t> content) {
  const ByteReader in(content);
  auto header = read_header(in);
  if (!header) return std::unexpected(header.error());

  switch (header->compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields:
    case kRle8:
    case kRle4: break;
    case kJpeg:
    case kPng: return std::unexpected(std::string("встроенные JPEG и PNG не поддерживаются"));
    default: return std::unexpected(fmt::format("неизвестный способ сжатия {}", header->compression));
  }
  const std::uint32_t bits = header->bits;
  const bool palette_bits = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (!palette_bits && bits != 16 && bits != 24 && bits != 32) {
    return std::unexpected(fmt::format("неподдерживаемая глубина цвета {} бит", bits));
  }
  // RLE8 needs 8 bits, RLE4 needs 4 bits, and bit fields need 16 or 32 bits.
  if ((header->compression == kRle8 && bits != 8) || (header->compression == kRle4 && bits != 4) ||
      ((header->compression == kBitFields || header->compression == kAlphaBitFields) && bits != 16 &&
       bits != 32)) {
    return std::unexpected(std::string("способ сжатия не подходит к глубине цвета"));
  }
  if (header->width < 0) return std::unexpected(std::string("отрицательная ширина"));
  const bool run_length = header->compression == kRle8 || header->compression == kRle4;
  // RLE rows are read only bottom-up.
  if (run_length && header->height < 0) {
    return std::unexpected(std::string("RLE-картинка не может храниться сверху вниз"));
  }
  // Negation happens in 64 bits, so a height of -2147483648 gives 2147483648.
  const std::uint64_t height =
      header->height < 0 ? std::uint64_t(-header->height) : std::uint64_t(header->height);

  std::vector<Rgb> palette;
  if (palette_bits) {
    // The palette is read only for 1 to 8-bit pictures, and a missing one fails before the size
    // check.
    auto read = read_palette(in, *header);
    if (!read) return std::unexpected(read.error());
    palette = std::move(*read);
  }
  // Sizes over the 512 MiB RGBA limit are refused before anything is allocated.
  if (auto bytes = rgba_byte_count(std::uint64_t(header->width), height); !bytes)
    return std::unexpected(bytes.error());
  // A short file claiming a large picture fails here, before its buffer is taken.
  if (!run_length && !uncompressed_rows_present(in, *header, std::uint64_t(header->width), height)) {
    return std::unexpected(kTruncated);
  }
  auto picture = allocate_picture(std::uint64_t(header->width), height);
  // An allocation error is passed on unchanged.
  if (!picture) return picture;
  const auto read = run_length ? read_run_length(in, *header, palette, *picture)
                               : read_uncompressed(in, *header, palette, *picture);
  if (!read) return std::unexpected(read.error());
  return picture;
}

}  // namespace tavorin::pictures::formats
