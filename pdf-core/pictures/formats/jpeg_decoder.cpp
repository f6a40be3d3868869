// JPEG through libjpeg-turbo, decoding straight into the RGBA rows (CMYK is
// converted row by row in place). libjpeg reports errors by longjmp, so the
// functions that call setjmp hold only trivially destructible locals.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "pictures/formats/format_decoders.h"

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

DecodeResult decode_jpeg(std::span<const std::uint8_t> content) {
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_error;
  errors.base.emit_message = on_message;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = on_progress;

  jpeg_create_decompress(&cinfo);
  struct Destroy {
    jpeg_decompress_struct* cinfo;
    ~Destroy() { jpeg_destroy_decompress(cinfo); }
  } destroy{&cinfo};
  cinfo.progress = &progress;
  // The library's own working memory (coefficients of progressive files)
  // is held to the same budget as the decoded pixels.
  cinfo.mem->max_memory_to_use = static_cast<long>(kDecodedPixelLimit);

  if (!read_header(&cinfo, &errors, content)) return std::unexpected(failure_text(errors));
  auto picture = allocate_picture(cinfo.image_width, cinfo.image_height);
  if (!picture) return picture;
  if (!read_pixels(&cinfo, &errors, picture->rgba.data())) {
    return std::unexpected(failure_text(errors));
  }
  return picture;
}

}  // namespace tavorin::pictures::formats
