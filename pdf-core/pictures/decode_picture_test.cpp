// Every format and layout decodes to the pixels of a reference: the pattern
// the file was written from (lossless layouts) or ImageMagick's decoding of
// the same file (lossy or converted layouts).
#include "pictures/decode_picture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "pictures/picture_format.h"
#include "testing/picture_files.h"
#include "testing/test_support.h"

namespace tavorin::pictures {
namespace {

using testing::PatternAlpha;

// How a case's pixels are checked: against the pattern written, against ImageMagick's reading of
// the same file, or against the pattern with colours weighted by alpha.
enum class Reference { Pattern, ImageMagick, PatternPremultiplied };

// One table row; tolerance is the largest per-channel difference allowed.
struct FormatCase {
  const char* name;
  // Passed to ImageMagick when writing; options such as -depth 16 or -compress RLE select the
  // layout under test.
  const char* write_options;
  const char* output;  // file name, optionally with a "FORMAT:" prefix
  PatternAlpha alpha;
  Reference reference;
  int tolerance;
};

// Non-zero tolerances cover the CMYK cases (2), 16-bit grey TIFF and LZW TIFF with alpha (1);
// every other case must match exactly.
const FormatCase kCases[] = {
    {"png_rgba", "", "png32:p.png", PatternAlpha::Graded, Reference::Pattern, 0},
    {"png_rgb", "", "png24:p.png", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"png_palette_with_transparency", "", "png8:p.png", PatternAlpha::OnOff, Reference::Pattern, 0},
    {"png_16_bit", "-depth 16", "png64:p.png", PatternAlpha::Graded, Reference::Pattern, 0},
    {"png_interlaced", "-interlace PNG", "png32:p.png", PatternAlpha::Graded, Reference::Pattern, 0},
    {"png_grey", "-colorspace Gray -define png:color-type=0", "png:p.png", PatternAlpha::Opaque,
     Reference::ImageMagick, 0},
    {"png_one_bit", "-monochrome", "png:p.png", PatternAlpha::Opaque, Reference::ImageMagick, 0},
    {"jpeg_baseline", "-quality 90", "p.jpg", PatternAlpha::Opaque, Reference::ImageMagick, 0},
    {"jpeg_progressive", "-quality 80 -interlace JPEG", "p.jpg", PatternAlpha::Opaque, Reference::ImageMagick,
     0},
    {"jpeg_grey", "-colorspace Gray", "p.jpg", PatternAlpha::Opaque, Reference::ImageMagick, 0},
    {"jpeg_cmyk", "-colorspace CMYK", "p.jpg", PatternAlpha::Opaque, Reference::ImageMagick, 2},
    {"gif", "", "p.gif", PatternAlpha::OnOff, Reference::Pattern, 0},
    {"gif_interlaced", "-interlace GIF", "p.gif", PatternAlpha::OnOff, Reference::Pattern, 0},
    {"webp_lossless", "-define webp:lossless=true -define webp:exact=true", "p.webp", PatternAlpha::Graded,
     Reference::Pattern, 0},
    {"webp_lossy", "-quality 80", "p.webp", PatternAlpha::Opaque, Reference::ImageMagick, 0},
    {"tiff_rgb", "-compress None", "p.tif", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"tiff_lzw_with_alpha", "-compress LZW", "p.tif", PatternAlpha::Graded, Reference::PatternPremultiplied,
     1},
    {"tiff_grey_16_bit", "-colorspace Gray -depth 16", "p.tif", PatternAlpha::Opaque, Reference::ImageMagick,
     1},
    {"tiff_palette", "-type Palette", "p.tif", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"tiff_cmyk", "-colorspace CMYK", "p.tif", PatternAlpha::Opaque, Reference::ImageMagick, 2},
    {"bmp_24_bit", "", "bmp3:p.bmp", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"bmp_32_bit_with_alpha", "", "bmp:p.bmp", PatternAlpha::Graded, Reference::Pattern, 0},
    {"bmp_8_bit_palette", "-type Palette", "bmp3:p.bmp", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"bmp_4_bit_palette", "-colors 16 -type Palette", "bmp3:p.bmp", PatternAlpha::Opaque,
     Reference::ImageMagick, 0},
    {"bmp_1_bit", "-monochrome", "bmp3:p.bmp", PatternAlpha::Opaque, Reference::ImageMagick, 0},
    {"bmp_rle8", "-type Palette -compress RLE", "bmp3:p.bmp", PatternAlpha::Opaque, Reference::Pattern, 0},
    {"bmp_core_header", "-type Palette", "bmp2:p.bmp", PatternAlpha::Opaque, Reference::Pattern, 0},
};

// Largest difference of alpha-weighted colours and of alpha.
int premultiplied_difference(const DecodedPicture& a, const DecodedPicture& b) {
  // Returns -1 for differing sizes; the caller has already asserted both hold 37×23×4 bytes.
  if (a.rgba.size() != b.rgba.size()) return -1;
  int largest = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      // Rounded alpha weighting: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100, so
      // colour differences shrink under low alpha and vanish under zero alpha.
      const int pa = (a.rgba[i + c] * a.rgba[i + 3] + 127) / 255;
      const int pb = (b.rgba[i + c] * b.rgba[i + 3] + 127) / 255;
      largest = std::max(largest, std::abs(pa - pb));
    }
    // Alpha itself is compared unweighted.
    largest = std::max(largest, std::abs(int(a.rgba[i + 3]) - int(b.rgba[i + 3])));
  }
  return largest;
}

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, GivesTheReferencePixels) {
  const FormatCase& c = GetParam();
  testing::TempDir dir;
  // 37×23 is odd both ways, so e.g. a 24-bit BMP row of 111 bytes is padded to a 112-byte stride.
  const DecodedPicture pattern = testing::make_pattern(37, 23, c.alpha);
  const std::string output = c.output;
  // png32:p.png splits into the path p.png and the prefix png32, passed on to choose ImageMagick's
  // output coder; without a colon the whole string is the path.
  const auto colon = output.find(':');
  const auto path = dir / (colon == std::string::npos ? output : output.substr(colon + 1));
  testing::write_with_imagemagick(pattern, c.write_options, path,
                                  colon == std::string::npos ? "" : output.substr(0, colon));

  auto decoded = decode_picture(testing::read_bytes(path));
  ASSERT_TRUE(decoded) << decoded.error();
  // Sizes are asserted first so the comparisons below see buffers of equal length.
  ASSERT_EQ(decoded->width, 37u);
  ASSERT_EQ(decoded->height, 23u);
  ASSERT_EQ(decoded->rgba.size(), 37u * 23u * 4u);
  switch (c.reference) {
    case Reference::Pattern: EXPECT_LE(testing::largest_difference(*decoded, pattern), c.tolerance); break;
    case Reference::PatternPremultiplied:
      EXPECT_LE(premultiplied_difference(*decoded, pattern), c.tolerance);
      break;
    case Reference::ImageMagick: {
      // This option selects the accurate integer inverse DCT when ImageMagick reads JPEG.
      const auto reference = testing::read_with_imagemagick(path, "-define jpeg:dct-method=islow");
      EXPECT_LE(testing::largest_difference(*decoded, reference), c.tolerance);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Animations and multi-page files give their first frame or page.
struct FirstFrameCase {
  // Options go before the two input files in one ImageMagick command; file names the combined
  // output, whose extension picks the format.
  const char* name;
  const char* options;
  const char* file;
};

class DecodeFirstFrame : public ::testing::TestWithParam<FirstFrameCase> {};

TEST_P(DecodeFirstFrame, IsTheFirstPicture) {
  const auto& c = GetParam();
  testing::TempDir dir;
  // The second frame is the first with its colour channels inverted and alpha left opaque, so
  // decoding it instead shows a large difference.
  const DecodedPicture first = testing::make_pattern(20, 10, PatternAlpha::Opaque);
  DecodedPicture second = first;
  for (std::size_t i = 0; i < second.rgba.size(); ++i) {
    if (i % 4 != 3) second.rgba[i] = static_cast<std::uint8_t>(255 - second.rgba[i]);
  }
  testing::write_with_imagemagick(first, "", dir / "a.png");
  testing::write_with_imagemagick(second, "", dir / "b.png");
  // Paths are single-quoted so the command line keeps each of them whole.
  testing::run_imagemagick(fmt::format("{} '{}' '{}' '{}'", c.options, (dir / "a.png").string(),
                                       (dir / "b.png").string(), (dir / c.file).string()));
  auto decoded = decode_picture(testing::read_bytes(dir / c.file));
  ASSERT_TRUE(decoded) << decoded.error();
  // The tolerance is 0: the first frame must match exactly.
  EXPECT_EQ(testing::largest_difference(*decoded, first), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFirstFrame,
    ::testing::Values(FirstFrameCase{"animated_gif", "-delay 10", "anim.gif"},
                      FirstFrameCase{"animated_webp", "-delay 10 -define webp:lossless=true", "anim.webp"},
                      FirstFrameCase{"multi_page_tiff", "-compress None", "pages.tif"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RecognisePictureFormat, ByLeadingBytesOnly) {
  using namespace std::string_view_literals;
  // string_view literals keep embedded zero bytes that a C string would stop at.
  const auto format_of = [](std::string_view bytes) {
    return recognise_picture_format(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  // Only leading bytes decide: the full 8-byte PNG signature, WEBP at offset 8 of a RIFF
  // container, GIF87a or GIF89a, either TIFF byte order, and BM alone for BMP.
  EXPECT_EQ(format_of("\x89PNG\r\n\x1a\n...."sv), PictureFormat::Png);
  EXPECT_EQ(format_of("\xff\xd8\xff\xe0"sv), PictureFormat::Jpeg);
  EXPECT_EQ(format_of("GIF87a"sv), PictureFormat::Gif);
  EXPECT_EQ(format_of("GIF89a"sv), PictureFormat::Gif);
  EXPECT_EQ(format_of("RIFF\x10\0\0\0WEBPVP8 "sv), PictureFormat::WebP);
  // A RIFF container of another kind is not WebP.
  EXPECT_EQ(format_of("RIFF\x10\0\0\0WAVEfmt "sv), std::nullopt);
  EXPECT_EQ(format_of("MM\0\x2a"sv), PictureFormat::Tiff);
  EXPECT_EQ(format_of("II\x2a\0"sv), PictureFormat::Tiff);
  EXPECT_EQ(format_of("BM"sv), PictureFormat::Bmp);
  EXPECT_EQ(format_of("GIF88a"sv), std::nullopt);
  // Four bytes of the PNG signature are not enough.
  EXPECT_EQ(format_of("\x89PNG"sv), std::nullopt);
  EXPECT_EQ(format_of(""sv), std::nullopt);
}

}  // namespace
}  // namespace tavorin::pictures
