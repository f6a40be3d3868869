// Damaged, cut-off and oversized pictures give a clear error, never a crash
// or an allocation the size a header merely claims.
#include "pictures/decode_picture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "testing/picture_files.h"
#include "testing/test_support.h"

namespace tavorin::pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian 16-bit write, as BMP and GIF headers store their fields; the comma operator
// sequences the two pushes.
void put_le16(Bytes& b, std::uint16_t v) { b.push_back(v & 0xff), b.push_back(v >> 8); }
void put_le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Big-endian, as PNG stores its chunk lengths, header fields and CRCs.
void put_be32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bitwise CRC-32 with the reflected polynomial PNG uses for its chunk checks, so the built chunks
// carry valid checksums and only the claimed size is wrong.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Builds a PNG signature, an IHDR chunk with the given size and an empty IDAT chunk, with no pixel
// data and no IEND, so any refusal must come from the header alone.
Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_be32(b, 13);
  // Start of the chunk type; the CRC covers type and data but not the length before them.
  const std::size_t chunk = b.size();
  for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
  put_be32(b, width);
  put_be32(b, height);
  b.insert(b.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  put_be32(b, crc32(b.data() + chunk, b.size() - chunk));
  // The header is read up to the first data chunk; an empty one follows.
  put_be32(b, 0);
  const std::size_t data_chunk = b.size();
  for (char c : std::string("IDAT")) b.push_back(static_cast<std::uint8_t>(c));
  // A zero-length chunk's CRC covers only its four type bytes.
  put_be32(b, crc32(b.data() + data_chunk, 4));
  return b;
}

// A BMP info header (40 bytes) after the file header; pixel data follows.
Bytes bmp_header(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                 std::uint32_t palette_entries) {
  Bytes b = {'B', 'M'};
  put_le32(b, 0);
  put_le32(b, 0);
  // The data offset points just past the file header (14 bytes), the info header (40) and the
  // palette, so bytes a test appends begin exactly there; the file-size and reserved fields before
  // it stay zero.
  put_le32(b, 14 + 40 + 4 * palette_entries);
  put_le32(b, 40);
  put_le32(b, static_cast<std::uint32_t>(width));
  put_le32(b, static_cast<std::uint32_t>(height));
  put_le16(b, 1);
  put_le16(b, bits);
  put_le32(b, compression);
  // Image size and both resolutions are left zero; the next two fields are the colours used and
  // the important colours.
  for (int i = 0; i < 3; ++i) put_le32(b, 0);
  put_le32(b, palette_entries);
  put_le32(b, 0);
  // Each entry gets a non-zero value built from its index, stored blue, green, red, reserved, so
  // the two entries the tests use have different colours.
  for (std::uint32_t i = 0; i < palette_entries; ++i) put_le32(b, 0x00ff8040u * (i + 1));
  return b;
}

// Builds a GIF89a whose logical screen and single frame both claim the given size, while its image
// data is only a few bytes.
Bytes gif_screen(std::uint16_t width, std::uint16_t height) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put_le16(b, width);
  put_le16(b, height);
  // Flags 0x80 set the global-table bit with a size field of 0, which means 2 entries of 3 bytes
  // each, written on the next line.
  b.insert(b.end(), {0x80, 0, 0});  // a global table of two colours
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});
  b.push_back(0x2c);  // the frame covers the whole screen
  put_le16(b, 0), put_le16(b, 0), put_le16(b, width), put_le16(b, height);
  // A descriptor flags byte of 0, an LZW minimum code size of 2, one 2-byte data sub-block, the
  // block terminator and the 0x3b trailer.
  b.insert(b.end(), {0, 2, 2, 0x4c, 0x01, 0, 0x3b});
  return b;
}

// Builds a little-endian TIFF with one IFD describing an uncompressed 8-bit RGB image in a single
// strip at offset 200, padded with zeros to 300 bytes, far less than the claimed size.
Bytes tiff_header_only(std::uint32_t width, std::uint32_t height) {
  Bytes b = {'I', 'I', 42, 0};
  put_le32(b, 8);
  // Tags are width, height, bits per sample, compression, photometric, strip offsets, samples per
  // pixel, rows per strip and strip byte counts; type 3 is SHORT and 4 is LONG.
  const std::uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                   {273, 4}, {277, 3}, {278, 4}, {279, 4}};
  const std::uint32_t values[] = {width, height, 8, 1, 2, 200, 3, height, 3 * width};
  put_le16(b, 9);
  for (int i = 0; i < 9; ++i) {
    put_le16(b, tags[i][0]);
    put_le16(b, tags[i][1]);
    // Each entry has a count of 1, so its value fits inline in the 4-byte value field.
    put_le32(b, 1);
    // A SHORT value fills the first two bytes of that field and the rest is zero.
    if (tags[i][1] == 3)
      put_le16(b, static_cast<std::uint16_t>(values[i])), put_le16(b, 0);
    else
      put_le32(b, values[i]);
  }
  // Next-IFD offset 0 ends the chain; the IFD ends at 8 + 2 + 9·12 + 4 = 122 bytes, before the
  // strip at 200.
  put_le32(b, 0);
  b.resize(300, 0);
  return b;
}

// Builds a RIFF container holding one 5-byte VP8L chunk: the signature byte, then a 32-bit field
// with width and height, each stored minus one in 14 bits.
Bytes webp_lossless_header(std::uint32_t width, std::uint32_t height) {
  Bytes b = {'R', 'I', 'F', 'F'};
  // The RIFF size counts the WEBP tag (4), the chunk header (8) and the padded 6-byte payload.
  put_le32(b, 4 + 8 + 6);
  for (char c : std::string("WEBPVP8L")) b.push_back(static_cast<std::uint8_t>(c));
  put_le32(b, 5);
  b.push_back(0x2f);
  // For 16384×16384 both fields are 16383, the largest 14 bits can hold; the alpha and version
  // bits above them stay zero.
  const std::uint32_t bits = (width - 1) | ((height - 1) << 14);
  put_le32(b, bits);
  b.push_back(0);  // padding to an even chunk size
  return b;
}

std::expected<DecodedPicture, std::string> decode(const Bytes& bytes) { return decode_picture(bytes); }

TEST(DecodeBadPicture, HeadersClaimingTooManyPixelsAreRefusedBeforeAllocating) {
  // Every header claims far more RGBA bytes than the 512 MiB limit, e.g. PNG 100000×100000 needs
  // 4·10^10 bytes and WebP's largest 16384×16384 needs 1 GiB, while the files carry almost no
  // data.
  const std::pair<const char*, Bytes> cases[] = {
      {"PNG", png_header_only(100000, 100000)},
      {"BMP", bmp_header(100000, 100000, 24, 0, 0)},
      {"GIF", gif_screen(65535, 65535)},
      {"TIFF", tiff_header_only(100000, 100000)},
      {"WebP", webp_lossless_header(16384, 16384)},
  };
  for (const auto& [format, bytes] : cases) {
    auto result = decode(bytes);
    ASSERT_FALSE(result) << format;
    // rfind at position 0 checks that the message starts with the format name.
    EXPECT_EQ(result.error().rfind(format, 0), 0u) << result.error();
    // The limit is quoted in the message rgba_byte_count builds.
    EXPECT_NE(result.error().find("512 МиБ"), std::string::npos) << result.error();
  }
}

// A short file claiming a picture within the budget (400 MB here) is refused
// before that buffer is taken: a child process whose address space has no
// room for it decodes the file.
TEST(DecodeBadPicture, AShortUncompressedBmpIsRefusedBeforeItsBufferIsTaken) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  // 10000×10000 pixels need 400,000,000 RGBA bytes, under the 512 MiB limit, so only the check
  // that the rows are present can refuse it.
  const Bytes bytes = bmp_header(10000, 10000, 24, 0, 0);  // no pixel data at all
  // The child takes the address-space limit so the test process keeps its own, and a crash from a
  // failed allocation stays in the child.
  const pid_t child = ::fork();
  if (child == 0) {
    std::size_t pages = 0;
    // The first field of statm is the process's total virtual size in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // Current size plus 64 MiB leaves room to read a header but not for a 400 MB buffer, so taking
    // that buffer would fail in the child.
    const rlim_t room = pages * ::sysconf(_SC_PAGESIZE) + (64u << 20);
    const rlimit limit{room, room};
    // Exit code 2 marks that the limit could not be set, which the parent counts as a failure.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    // _exit ends the child without exit handlers or flushing stdio buffers shared with the parent;
    // it exits 0 only when the decode was refused with the truncation message.
    auto result = decode(bytes);
    ::_exit(!result && result.error() == "BMP: данные обрываются раньше конца картинки" ? 0 : 1);
  }
  int status = 0;
  // Passes only on a normal exit with 0; a signal or abort from a failed allocation fails the
  // test.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

TEST(DecodeBadPicture, AJpegClaimingTooManyPixelsIsRefused) {
  testing::TempDir dir;
  // A small opaque JPEG from ImageMagick gives a valid stream whose frame header is then patched.
  testing::write_with_imagemagick(testing::make_pattern(16, 16, testing::PatternAlpha::Opaque), "",
                                  dir / "p.jpg");
  Bytes bytes = testing::read_bytes(dir / "p.jpg");
  // Patch the frame header's height and width (SOF0: FF C0, length, precision, h, w).
  for (std::size_t i = 0; i + 9 < bytes.size(); ++i) {
    // Finds the first baseline frame marker; i + 9 < size keeps every patched byte inside the
    // file.
    if (bytes[i] == 0xff && bytes[i + 1] == 0xc0) {
      // Height at i+5..i+6 and width at i+7..i+8 are big-endian; both get the same large value and
      // the scan data stays as it was.
      bytes[i + 5] = 0xfd, bytes[i + 6] = 0xe8, bytes[i + 7] = 0xfd, bytes[i + 8] = 0xe8;
      break;
    }
  }
  auto result = decode(bytes);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("512 МиБ"), std::string::npos) << result.error();
}

TEST(DecodeBadPicture, CutOffFilesOfEveryFormatFail) {
  testing::TempDir dir;
  const auto pattern = testing::make_pattern(64, 48, testing::PatternAlpha::OnOff);
  const std::pair<const char*, const char*> files[] = {
      {"PNG", "p.png"},   {"JPEG", "p.jpg"}, {"GIF", "p.gif"},
      {"WebP", "p.webp"}, {"TIFF", "p.tif"}, {"BMP", "p.bmp"},
  };
  for (const auto& [format, name] : files) {
    testing::write_with_imagemagick(pattern, "-compress None", dir / name);
    const Bytes whole = testing::read_bytes(dir / name);
    // The whole file must decode, so a later failure is due to the cut alone.
    ASSERT_TRUE(decode(whole)) << name;
    // A share of 0 gives an empty input, which fails format recognition.
    for (const double share : {0.0, 0.1, 0.5, 0.9}) {
      // size × share is truncated toward zero: 0.1 of a 1000-byte file keeps 100 bytes.
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * share));
      auto result = decode(cut);
      ASSERT_FALSE(result) << name << " cut to " << cut.size();
      EXPECT_FALSE(result.error().empty());
    }
  }
}

TEST(DecodeBadPicture, DamagedFilesDecodeOrFailWithoutCrashing) {
  testing::TempDir dir;
  const auto pattern = testing::make_pattern(40, 30, testing::PatternAlpha::Graded);
  for (const char* name : {"p.png", "p.jpg", "p.gif", "p.webp", "p.tif", "p.bmp"}) {
    testing::write_with_imagemagick(pattern, "", dir / name);
    const Bytes whole = testing::read_bytes(dir / name);
    // 40 fixed seeds make the damage reproducible, so a failing case can be rerun.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      Bytes damaged = whole;
      // Multiplying the seed spreads nearby seeds apart before the linear congruential steps
      // below.
      std::uint32_t state = seed * 2654435761u;
      for (int k = 0; k < 6; ++k) {
        state = state * 1664525u + 1013904223u;
        // Positions start at 8, so the first 8 bytes are never changed, and the modulus keeps at
        // below the file's size.
        const std::size_t at = 8 + state % (damaged.size() - 8);
        // OR with 1 makes the XOR value non-zero, so every flip changes its byte; one byte may be
        // hit twice.
        damaged[at] ^= static_cast<std::uint8_t>(state >> 24 | 1);
      }
      auto result = decode(damaged);
      if (result) {
        // A success must still be consistent: four bytes for each pixel.
        EXPECT_EQ(result->rgba.size(), std::size_t(result->width) * result->height * 4);
      } else {
        EXPECT_FALSE(result.error().empty());
      }
    }
  }
}

TEST(DecodeBadPicture, BrokenRunLengthStreamsFail) {
  // A 4×2 RLE8 picture; each stream is read after the palette.
  const std::pair<const char*, Bytes> streams[] = {
      {"moves past the picture", {0, 2, 9, 0, 2, 1, 0, 1}},
      {"runs on below the last row", {4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1}},
      {"stops before its end", {4, 1, 0, 0, 2}},
      {"absolute run cut short", {0, 4, 1, 1}},
  };
  // A delta to x = 9 passes the 4-pixel width; a third run after two line ends falls on row 2 of
  // 2; a lone byte after the first line cannot form a pair; an absolute run of 4 has only 2 bytes.
  for (const auto& [what, stream] : streams) {
    // 4×2 pixels, 8 bits, RLE8 compression and two palette entries; the stream starts right at the
    // data offset.
    Bytes bytes = bmp_header(4, 2, 8, 1, 2);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    auto result = decode(bytes);
    EXPECT_FALSE(result) << what;
  }
  Bytes good = bmp_header(4, 2, 8, 1, 2);
  // Row 0 gets four pixels of index 1 and ends; a delta of (1, 0) moves to x = 1 of row 1; an
  // absolute run of 4 writes indices 1, 0, 1 and drops the fourth at x = 4; then the bitmap ends.
  good.insert(good.end(), {4, 1, 0, 0, 0, 2, 1, 0, 0, 4, 1, 0, 1, 0, 0, 1});
  auto picture = decode(good);
  ASSERT_TRUE(picture) << picture.error();
  // The delta skipped the first pixel of the top row: it stays transparent.
  EXPECT_EQ(picture->rgba[3], 0);
  // Byte 16 starts the bottom output row, file row 0, which the first run filled opaque.
  EXPECT_EQ(picture->rgba[4 * 4 + 3], 255);
}

TEST(DecodeBadPicture, ZeroSizedPictures) {
  // BMP allows a zero width; the caller decides what to make of it.
  auto empty_bmp = decode(bmp_header(0, 5, 24, 0, 0));
  // Width 0 makes rgba_byte_count answer 0, and the row check asks for 0 bytes at the data offset.
  ASSERT_TRUE(empty_bmp) << empty_bmp.error();
  EXPECT_EQ(empty_bmp->width, 0u);
  EXPECT_TRUE(empty_bmp->rgba.empty());
  // PNG forbids it in its header.
  auto empty_png = decode(png_header_only(0, 5));
  ASSERT_FALSE(empty_png);
  EXPECT_EQ(empty_png.error().rfind("PNG: ", 0), 0u);
}

TEST(DecodeBadPicture, UnknownContentNamesTheAcceptedFormats) {
  // Empty input, plain text and a PDF signature all get the one message listing the accepted
  // formats.
  for (const Bytes& bytes : {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes{'%', 'P', 'D', 'F', '-'}}) {
    auto result = decode(bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "формат не распознан: это не PNG, JPEG, GIF, WebP, TIFF или BMP");
  }
}

}  // namespace
}  // namespace tavorin::pictures
