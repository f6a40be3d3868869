// libjpeg reports errors by longjmp: the functions that call setjmp hold
// only trivially destructible locals.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <csetjmp>

#include "pictures/dct_samples.h"

namespace tavorin::pdf {

namespace {

// The libjpeg error manager comes first, so the err pointer libjpeg keeps can be cast back to
// Errors to reach the jump buffer.
struct Errors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Replaces libjpeg's default exit: control jumps back to the setjmp in read_header or read_rows,
// whichever is running, and that function returns false.
[[noreturn]] void on_error(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1);
}

// Any warning (data cut short, a corrupt marker) makes the samples untrusted.
void on_message(j_common_ptr cinfo, int level) {
  // In libjpeg a negative level is a warning; trace messages, level 0 and above, are ignored.
  if (level < 0) std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1);
}

struct Decompressor {
  jpeg_decompress_struct cinfo{};
  Errors errors;
  // The error handlers are set before jpeg_create_decompress, which can already report errors; the
  // destructor frees libjpeg's memory even after a jump.
  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    jpeg_create_decompress(&cinfo);
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  // A copy would destroy the decompressor twice and leave cinfo.err pointing at another object's
  // errors.
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

bool read_header(Decompressor& d, std::span<const std::uint8_t> data) {
  // setjmp sits in each function that calls libjpeg, so a jump lands in a frame that is still
  // live.
  if (setjmp(d.errors.jump)) return false;
  jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool read_rows(Decompressor& d, J_COLOR_SPACE space, std::uint8_t* out, std::size_t row) {
  if (setjmp(d.errors.jump)) return false;
  d.cinfo.out_color_space = space;
  jpeg_start_decompress(&d.cinfo);
  // The decoded row width must equal the buffer's row, so no scanline is written past its row: 100
  // pixels of RGB need a row of 300 bytes.
  if (d.cinfo.output_components * d.cinfo.output_width != row) return false;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    // Each scanline goes at its own offset, scanline times row.
    JSAMPROW at = out + std::size_t{d.cinfo.output_scanline} * row;
    if (jpeg_read_scanlines(&d.cinfo, &at, 1) != 1) return false;
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

std::optional<std::string> dct_samples(std::span<const std::uint8_t> data, int components, std::size_t width,
                                       std::size_t height, std::size_t most_samples) {
  if (components != 1 && components != 3) return std::nullopt;
  Decompressor d;
  if (!read_header(d, data)) return std::nullopt;
  // The header must agree with the size and component count given; for example 100 x 50 pixels of
  // 3 components need most_samples of at least 15000.
  if (d.cinfo.image_width != width || d.cinfo.image_height != height ||
      d.cinfo.num_components != components || width * height * components > most_samples) {
    return std::nullopt;
  }
  const std::size_t row = width * static_cast<std::size_t>(components);
  std::string samples(row * height, '\0');
  if (!read_rows(d, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                 reinterpret_cast<std::uint8_t*>(samples.data()), row)) {
    return std::nullopt;
  }
  return samples;
}

}  // namespace tavorin::pdf
