// JPEG through libjpeg-turbo, decoding straight into the RGBA rows (CMYK is
// converted row by row in place). libjpeg reports errors by longjmp, so the
// functions that call setjmp hold only trivially destructible locals.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "pictures/formats/format_decoders.h"
#include "pictures/plain_jpeg.h"

namespace tavorin::pictures::formats {

namespace {

// More scans than any real progressive file has; a file with more only
// makes the decoder spin.
constexpr int kScanLimit = 1000;

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  const char* own_message = nullptr;
  char library_message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->library_message);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  // A file cut short is a failure here, not a picture padded with grey.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    errors->own_message = "данные обрываются раньше конца картинки";
    std::longjmp(errors->jump, 1);
  }
}

void on_progress(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kScanLimit) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    errors->own_message = "слишком много проходов в прогрессивном файле";
    std::longjmp(errors->jump, 1);
  }
}

bool read_header(jpeg_decompress_struct* cinfo, JpegErrorManager* errors,
                 std::span<const std::uint8_t> content) {
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(cinfo, content.data(), static_cast<unsigned long>(content.size()));
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// Adobe's CMYK files store the inks inverted; others store them plain.
void cmyk_row_to_rgba(std::uint8_t* row, std::uint32_t width, bool inverted) {
  for (std::uint32_t x = 0; x < width; ++x) {
    std::uint8_t* p = row + std::size_t(x) * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[3] = 255;
  }
}

bool read_pixels(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, std::uint8_t* pixels) {
  if (setjmp(errors->jump)) return false;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width ||
      cinfo->output_height != cinfo->image_height) {
    errors->own_message = "неожиданная раскладка точек";
    return false;
  }
  const std::size_t stride = std::size_t(cinfo->output_width) * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = pixels + std::size_t(cinfo->output_scanline) * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
      errors->own_message = "данные обрываются раньше конца картинки";
      return false;
    }
    if (cmyk) cmyk_row_to_rgba(row, cinfo->output_width, cinfo->saw_Adobe_marker);
  }
  return true;
}

std::string failure_text(const JpegErrorManager& errors) {
  if (errors.own_message) return errors.own_message;
  return std::string("данные повреждены (") + errors.library_message + ")";
}

}  // namespace

namespace {

// The decompressor with our error handling, its working memory held to
// the decoded-pixel budget; destroyed with it.
struct Decompressor {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors;
  jpeg_progress_mgr progress{};

  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    progress.progress_monitor = on_progress;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    // The library's own working memory (coefficients of progressive files)
    // is held to the same budget as the decoded pixels.
    cinfo.mem->max_memory_to_use = static_cast<long>(kDecodedPixelLimit);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// The Exif orientation (1 to 8) in an APP1 marker's data, if it names one.
std::optional<unsigned> exif_orientation(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < sizeof kExif + 8 || std::memcmp(data, kExif, sizeof kExif) != 0) return std::nullopt;
  const std::uint8_t* tiff = data + sizeof kExif;
  const std::size_t length = size - sizeof kExif;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
  auto u16 = [&](std::size_t at) -> unsigned {
    return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
  };
  auto u32 = [&](std::size_t at) -> std::uint64_t {
    return little ? u16(at) | (std::uint64_t{u16(at + 2)} << 16)
                  : (std::uint64_t{u16(at)} << 16) | u16(at + 2);
  };
  const std::uint64_t ifd = u32(4);
  if (ifd + 2 > length) return std::nullopt;
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
    if (entry + 12 > length) return std::nullopt;
    if (u16(entry) == 0x0112) return u16(entry + 8);  // a SHORT, held in the value field
  }
  return std::nullopt;
}

bool read_plain_header(Decompressor& d, std::span<const std::uint8_t> content) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_mem_src(&d.cinfo, content.data(), static_cast<unsigned long>(content.size()));
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// Decodes every scan at an eighth of the size, grey only: enough to meet
// any fault the full decoder would meet in the data.
bool read_all_data(Decompressor& d, JSAMPLE* row, std::size_t row_capacity) {
  if (setjmp(d.errors.jump)) return false;
  d.cinfo.scale_num = 1;
  d.cinfo.scale_denom = 8;
  d.cinfo.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_width * std::size_t{1} > row_capacity) return false;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return false;
  }
  return true;
}

}  // namespace

DecodeResult decode_jpeg(std::span<const std::uint8_t> content) {
  Decompressor d;
  if (!read_header(&d.cinfo, &d.errors, content)) return std::unexpected(failure_text(d.errors));
  auto picture = allocate_picture(d.cinfo.image_width, d.cinfo.image_height);
  if (!picture) return picture;
  if (!read_pixels(&d.cinfo, &d.errors, picture->rgba.data())) {
    return std::unexpected(failure_text(d.errors));
  }
  return picture;
}

}  // namespace tavorin::pictures::formats

namespace tavorin::pictures {

std::optional<JpegSize> plain_jpeg_size(std::span<const std::uint8_t> content) {
  using formats::Decompressor;
  static constexpr std::uint8_t kSignature[] = {0xFF, 0xD8, 0xFF};
  if (content.size() < sizeof kSignature || std::memcmp(content.data(), kSignature, sizeof kSignature) != 0) {
    return std::nullopt;
  }
  Decompressor d;
  if (!formats::read_plain_header(d, content)) return std::nullopt;
  const jpeg_decompress_struct& info = d.cinfo;
  const bool plain_colours = (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) ||
                             (info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr);
  if (!plain_colours || info.data_precision != 8 || info.arith_code || info.image_width == 0 ||
      info.image_height == 0 || !rgba_byte_count(info.image_width, info.image_height)) {
    return std::nullopt;
  }
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const auto orientation = formats::exif_orientation(marker->data, marker->data_length);
    if (orientation && *orientation != 1) return std::nullopt;
  }
  std::vector<JSAMPLE> row(info.image_width / 8 + 8);
  if (!formats::read_all_data(d, row.data(), row.size())) return std::nullopt;
  return JpegSize{info.image_width, info.image_height};
}

}  // namespace tavorin::pictures
