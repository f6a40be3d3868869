/*
 * Tests the picture-to-PDF path: the sizes picture_layout chooses, the stem and HEIC-name helpers,
 * and convert_picture_file_to_pdf from end to end. The ConvertPicture fixture writes a 120×90
 * opaque pattern through ImageMagick into a temporary folder and converts it into a cache
 * subfolder. Results are checked by reopening the PDF, by rendering it with the engine at 96 dpi
 * so that one dot is one pixel, and by qpdf. The JPEG tests tell verbatim embedding from decoding
 * by searching the PDF for the source file's bytes.
 */
#include "compose/picture_to_pdf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/open_file.h"
#include "testing/peer_readers.h"
#include "testing/picture_files.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

namespace fs = std::filesystem;

// Each case gives the pixel size, then the expected image and page sizes in points. E.g. 4000×3000
// px is 3000×2250 pt; scaled by 842/3000 it becomes 842×631.5, and 297×222 mm is no sheet, so the
// page equals the image.
TEST(PictureLayout, ScalesToA4HeightAndSnapsToStandardSheets) {
  struct Case {
    std::uint32_t width, height;
    float image_w, image_h, page_w, page_h;
  };
  // For 1123×794, 1123 px is 842.25 pt, brought down to 842, while the page snaps to A4 and is
  // slightly smaller than the image. For 945×666 (708.75×499.5 pt), the size rounds to 250×176 mm,
  // B5 turned.
  const Case cases[] = {
      {1123, 794, 842.0f, 595.3232f, 841.8898f, 595.2756f},  // A4 landscape by millimetres
      {4000, 3000, 842.0f, 631.5f, 842.0f, 631.5f},          // 297 × 222 mm: no sheet
      {794, 1123, 595.3232f, 842.0f, 595.2756f, 841.8898f},  // A4
      {816, 1056, 612.0f, 792.0f, 612.0f, 792.0f},           // 215 mm is not 216
      {2, 2, 3.0f, 3.0f, 3.0f, 3.0f},                        // clamped to 3 points
      {945, 666, 708.75f, 499.5f, 708.6614f, 498.8976f},     // B5 turned: 250 × 176 mm
  };
  for (const Case& c : cases) {
    const PictureLayout layout = picture_layout(c.width, c.height);
    const std::string which = fmt::format("{}×{}", c.width, c.height);
    // Each size must match within 0.001 pt.
    EXPECT_NEAR(layout.image_width_pt, c.image_w, 0.001) << which;
    EXPECT_NEAR(layout.image_height_pt, c.image_h, 0.001) << which;
    EXPECT_NEAR(layout.page_width_pt, c.page_w, 0.001) << which;
    EXPECT_NEAR(layout.page_height_pt, c.page_h, 0.001) << which;
  }
}

// Cases cover the last dot only, a leading dot kept in the stem, no name at all, invalid UTF-8
// replaced by U+FFFD, and HEIC detection by the final extension in any case.
TEST(PictureFileNames, StemAndHeicExtension) {
  EXPECT_EQ(picture_file_stem("/photos/Скан.jpg"), "Скан");
  EXPECT_EQ(picture_file_stem("a/archive.tar.gz"), "archive.tar");
  EXPECT_EQ(picture_file_stem("/x/.png"), ".png");
  EXPECT_EQ(picture_file_stem("noext"), "noext");
  EXPECT_EQ(picture_file_stem("/photos/"), "Картинка");
  EXPECT_EQ(picture_file_stem("/photos/.."), "Картинка");
  EXPECT_EQ(picture_file_stem("bad\xff.png"), "bad\xef\xbf\xbd");
  EXPECT_TRUE(has_heic_extension("IMG_1.HEIC"));
  EXPECT_TRUE(has_heic_extension("x/y.heif"));
  EXPECT_FALSE(has_heic_extension(".heic"));
  EXPECT_FALSE(has_heic_extension("heic"));
  EXPECT_FALSE(has_heic_extension("a.heic.png"));
}

class ConvertPicture : public ::testing::Test {
 protected:
  testing::TempDir dir;
  fs::path cache = dir / "cache" / "картинки";

  // `format` is passed on to write_with_imagemagick; tests use it to give a file content that
  // differs from its name.
  fs::path picture(const std::string& name, const std::string& format = "") {
    const fs::path path = dir / name;
    testing::write_with_imagemagick(testing::make_pattern(120, 90, testing::PatternAlpha::Opaque), "", path,
                                    format);
    return path;
  }
};

TEST_F(ConvertPicture, WritesAOnePagePdfShowingThePicture) {
  const fs::path source = picture("снимок.png");
  auto written = convert_picture_file_to_pdf(source.string(), cache);
  ASSERT_TRUE(written) << written.error().display();
  const fs::path output(*written);
  EXPECT_EQ(output.parent_path(), cache);
  const std::string name = output.filename().string();
  EXPECT_TRUE(name.starts_with("снимок-")) << name;
  EXPECT_TRUE(name.ends_with(".pdf")) << name;
  // Everything after "снимок-" must be digits up to ".pdf": the first non-digit sits exactly 4
  // bytes before the end.
  EXPECT_EQ(name.find_first_not_of("0123456789", std::string("снимок-").size()), name.size() - 4);
  EXPECT_TRUE(testing::read_file(output).starts_with("%PDF-1.7"));

  {
    auto opened = open_document_file(output.string(), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().display();
    ASSERT_EQ(opened->summary.pages.size(), 1u);
    EXPECT_FLOAT_EQ(opened->summary.pages[0].width_pt, 90.0f);  // 120 pixels at 96 an inch
    EXPECT_FLOAT_EQ(opened->summary.pages[0].height_pt, 67.5f);
  }

  // Rendered at 96 dots an inch (a dot a picture pixel), the page shows the pattern.
  const auto pattern = testing::make_pattern(120, 90, testing::PatternAlpha::Opaque);
  // At 96 dpi the 90×67.5 pt page renders back to 120×90 dots.
  const auto rendered = testing::render_with_engine(output, 0, 96);
  ASSERT_TRUE(rendered);
  ASSERT_EQ(rendered->width, 120);
  ASSERT_EQ(rendered->height, 90);
  // Three sample points compare RGB within 2 levels to allow for rounding in rendering.
  for (const auto& [x, y] : {std::pair{5u, 5u}, {60u, 45u}, {113u, 80u}}) {
    const std::uint8_t* got = rendered->rgb.data() + (std::size_t(y) * 120 + x) * 3;
    const std::uint8_t* want = pattern.rgba.data() + (std::size_t(y) * 120 + x) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << x << "," << y;
  }
}

TEST_F(ConvertPicture, RecognisesTheContentNotTheName) {
  // PNG content under a .jpg name still converts, because the content decides the format.
  auto png_named_jpg = convert_picture_file_to_pdf(picture("really-png.jpg", "png").string(), cache);
  EXPECT_TRUE(png_named_jpg) << png_named_jpg.error().display();

  testing::write_file(dir / "text.png", "just some words");
  auto text = convert_picture_file_to_pdf((dir / "text.png").string(), cache);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), CoreErrorKind::Malformed);
  EXPECT_EQ(text.error().message(),
            "картинка не разобрана: формат не распознан: это не PNG, JPEG, GIF, WebP, TIFF или BMP");
}

// A short file named .HEIC fails decoding and gets the hint. A missing .heic fails earlier, at
// reading, so it stays Io without the hint.
TEST_F(ConvertPicture, HeicPicturesGetTheHintUnlessTheFileIsMissing) {
  testing::write_file(dir / "IMG_0001.HEIC", std::string("\0\0\0\x18"
                                                         "ftypheic",
                                                         12));
  auto heic = convert_picture_file_to_pdf((dir / "IMG_0001.HEIC").string(), cache);
  ASSERT_FALSE(heic);
  EXPECT_EQ(heic.error().message(), kHeicHintText);

  auto missing = convert_picture_file_to_pdf((dir / "absent.heic").string(), cache);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CoreErrorKind::Io);
}

// A folder and a FIFO named like pictures both fail as Io.
TEST_F(ConvertPicture, FoldersFifosAndEmptyPicturesAreRefused) {
  fs::create_directory(dir / "folder.png");
  auto folder = convert_picture_file_to_pdf((dir / "folder.png").string(), cache);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind(), CoreErrorKind::Io);

  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  auto fifo = convert_picture_file_to_pdf((dir / "pipe.png").string(), cache);  // must not block
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().kind(), CoreErrorKind::Io);

  // A BMP may declare a zero width.
  std::string bmp = "BM";
  bmp += std::string("\0\0\0\0\0\0\0\0\x36\0\0\0", 12);
  bmp += std::string(
      "\x28\0\0\0"
      "\0\0\0\0"
      "\5\0\0\0"
      "\1\0\x18\0",
      16);
  bmp += std::string(24, '\0');
  testing::write_file(dir / "empty.bmp", bmp);
  auto empty = convert_picture_file_to_pdf((dir / "empty.bmp").string(), cache);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "картинка нулевого размера");
  EXPECT_FALSE(fs::exists(cache));  // nothing was written for the failures
}

// The picture file with an Exif block naming `orientation` put right after
// its start marker.
std::string with_exif_orientation(const std::string& jpeg, std::uint8_t orientation) {
  std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
  exif += std::string("\0\x01", 2);  // one entry
  exif += std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + char(orientation) + std::string("\0\0", 2);
  exif += std::string("\0\0\0\0", 4);  // no next directory
  // The APP1 length field counts its own two bytes plus the payload and is stored big-endian.
  const std::size_t length = exif.size() + 2;
  std::string segment = "\xff\xe1";
  segment += char(length >> 8);
  segment += char(length & 0xff);
  return jpeg.substr(0, 2) + segment + exif + jpeg.substr(2);
}

// Whether the PDF holds `jpeg`'s bytes unchanged.
bool holds_verbatim(const fs::path& pdf, const std::string& jpeg) {
  // Finding the source's whole byte sequence means the JPEG was stored unchanged, not re-encoded.
  return testing::read_file(pdf).find(jpeg) != std::string::npos;
}

TEST_F(ConvertPicture, PlainJpegsGoInAsTheyAreAndShowWhatDecodingShows) {
  struct Case {
    std::string name, options;
  };
  // Colour, grey and progressive JPEGs are all expected to go in verbatim.
  const Case cases[] = {
      {"colour.jpg", "-quality 90"},
      {"grey.jpg", "-colorspace Gray -quality 90"},
      {"progressive.jpg", "-interlace JPEG -quality 90"},
  };
  const auto pattern = testing::make_pattern(120, 90, testing::PatternAlpha::Opaque);
  for (const Case& c : cases) {
    const fs::path source = dir / c.name;
    testing::write_with_imagemagick(pattern, c.options, source);
    auto written = convert_picture_file_to_pdf(source.string(), cache);
    ASSERT_TRUE(written) << c.name << ": " << written.error().display();
    EXPECT_TRUE(holds_verbatim(*written, testing::read_file(source))) << c.name;
    EXPECT_EQ(testing::qpdf_problems(*written), "") << c.name;

    // The reference is the decoder's own output, so the rendered embedded JPEG is compared with
    // what decoding would show, within 4 levels per channel.
    auto decoded = decode_picture_content(testing::read_bytes(source));
    ASSERT_TRUE(decoded);
    const auto rendered = testing::render_with_engine(*written, 0, 96);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->width, 120);
    ASSERT_EQ(rendered->height, 90);
    int worst = 0;
    for (std::size_t i = 0; i < std::size_t(120) * 90; ++i) {
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(rendered->rgb[i * 3 + k] - decoded->rgba[i * 4 + k]));
    }
    EXPECT_LE(worst, 4) << c.name;
  }
}

TEST_F(ConvertPicture, OtherJpegsAreDecodedAsBefore) {
  const auto pattern = testing::make_pattern(120, 90, testing::PatternAlpha::Opaque);
  const fs::path plain = dir / "plain.jpg";
  testing::write_with_imagemagick(pattern, "-quality 90", plain);

  // Turned by its Exif data, or in CMYK: decoded, not taken as they are.
  const std::string turned = with_exif_orientation(testing::read_file(plain), 6);
  testing::write_file(dir / "turned.jpg", turned);
  const fs::path cmyk = dir / "cmyk.jpg";
  testing::write_with_imagemagick(pattern, "-colorspace CMYK", cmyk);
  for (const auto& [path, content] :
       {std::pair{dir / "turned.jpg", turned}, {cmyk, testing::read_file(cmyk)}}) {
    auto written = convert_picture_file_to_pdf(path.string(), cache);
    ASSERT_TRUE(written) << path << ": " << written.error().display();
    EXPECT_FALSE(holds_verbatim(*written, content)) << path;
  }
  // Upright by its Exif data: still plain.
  const std::string upright = with_exif_orientation(testing::read_file(plain), 1);
  testing::write_file(dir / "upright.jpg", upright);
  auto written = convert_picture_file_to_pdf((dir / "upright.jpg").string(), cache);
  ASSERT_TRUE(written);
  EXPECT_TRUE(holds_verbatim(*written, upright));

  // Cut short: refused with the decoder's words, as before.
  const std::string whole = testing::read_file(plain);
  // Half a JPEG fails decoding, and the decoder's message comes back after the fixed prefix.
  testing::write_file(dir / "cut.jpg", whole.substr(0, whole.size() / 2));
  auto cut = convert_picture_file_to_pdf((dir / "cut.jpg").string(), cache);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message(), "картинка не разобрана: JPEG: данные обрываются раньше конца картинки");
}

TEST_F(ConvertPicture, TwoConversionsGiveTwoFiles) {
  // A source named ".png" has its whole name as the stem, so the output starts ".png-"; the
  // nanosecond stamp makes the two paths differ.
  const fs::path source = picture(".png", "png");
  auto first = convert_picture_file_to_pdf(source.string(), cache);
  auto second = convert_picture_file_to_pdf(source.string(), cache);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(fs::path(*first).filename().string().starts_with(".png-"));
}

}  // namespace
}  // namespace tavorin::pdf
