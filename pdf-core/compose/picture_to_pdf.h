// Turning a picture file into a one-page PDF file in the picture cache, so
// that it opens like any document.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "errors/core_error.h"
#include "files/private_folders.h"
#include "pictures/decoded_picture.h"
#include "pictures/plain_jpeg.h"

namespace tavorin::pdf {

// Where the picture stands on its page, in points: the picture at 96 pixels
// an inch, its longer side brought down to 842 points (A4's height) when
// longer, each side kept within 3..14400; the page takes a standard paper
// size (A, B and C series, US letter and a few more, either way up) when
// the picture's size in whole millimetres is one, else the picture's size.
// The image keeps its own size at the page origin even on a standard page.
struct PictureLayout {
  float image_width_pt = 0;
  float image_height_pt = 0;
  float page_width_pt = 0;
  float page_height_pt = 0;
};
PictureLayout picture_layout(std::uint32_t width_px, std::uint32_t height_px);

// The picture in `content` as RGBA, or Malformed "картинка не разобрана:
// {decoder's text}", "картинка нулевого размера" or "картинка обещает
// {w}×{h} точек, а данных на {n} байт вместо {m}".
std::expected<pictures::DecodedPicture, CoreError> decode_picture_content(
    std::span<const std::uint8_t> content);

// A one-page PDF 1.7 document holding the picture as its only content.
// Takes the PDFium lock itself for the life of the engine document;
// failures: EngineInit, the engine's refusals as Pdfium errors, a failed
// save as the engine's error converts.
std::expected<std::vector<std::uint8_t>, CoreError> picture_pdf_bytes(
    const pictures::DecodedPicture& picture);

// The same for a plain JPEG file (pictures::plain_jpeg_size), whose data
// becomes the image's data unchanged.
std::expected<std::vector<std::uint8_t>, CoreError> jpeg_pdf_bytes(std::span<const std::uint8_t> jpeg,
                                                                   pictures::JpegSize size);

// The whole conversion: reads the file at `path`, recognises and decodes
// the picture by its content (a plain JPEG is taken as it is), builds the
// PDF and writes it into `cache_dir` (created with its parents) as "{stem}-{nanoseconds since 1970}.pdf", the
// stem being the file's name without its extension ("Картинка" when the
// path names no file). Answers the written file's path as UTF-8 text.
// A file that cannot be read, and a folder or output file that cannot be
// written, fail with Io; when decoding or building fails for a file named
// *.heic or *.heif, the answer is the hint on how to read HEIC pictures.
// `make_cache_dir` makes the folder (by default create_private_folders).
std::expected<std::string, CoreError> convert_picture_file_to_pdf(const std::string& path,
                                                                  const std::filesystem::path& cache_dir,
                                                                  const FolderMaker& make_cache_dir = {});

// The stem used in the output name, and whether the path's extension names
// a HEIC or HEIF picture (any letter case).
std::string picture_file_stem(const std::string& path);
bool has_heic_extension(const std::string& path);

inline constexpr const char* kHeicHintText =
    "система не умеет читать HEIC. Установите «libheif-examples»                          из "
    "репозитория дистрибутива — он бесплатный — и переведите снимок в JPEG командой heif-convert";

}  // namespace tavorin::pdf
