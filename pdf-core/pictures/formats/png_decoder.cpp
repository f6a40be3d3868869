// PNG through libpng. libpng reports errors by longjmp, so the two functions
// that call setjmp hold only trivially destructible locals; everything else
// lives in the read state outside them.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "pictures/formats/format_decoders.h"

namespace tavorin::pictures::formats {

namespace {

struct PngReadState {
  std::span<const std::uint8_t> content;
  std::size_t position = 0;
  const char* own_message = nullptr;  // our description, when we stopped the read
  char library_message[256] = {};     // libpng's own text otherwise
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (state->content.size() - state->position < length) {
    state->own_message = "данные обрываются раньше конца картинки";
    png_error(png, "truncated");
  }
  std::memcpy(out, state->content.data() + state->position, length);
  state->position += length;
}

void on_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
  std::strncpy(state->library_message, text, sizeof state->library_message - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool read_header(png_structp png, png_infop info, PngReadState* state, png_uint_32* width,
                 png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, state, read_from_memory);
  // Width and height are not limited on their own; the pixel budget is.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return true;
}

bool read_pixels(png_structp png, png_infop info, PngReadState* state, png_bytepp rows, png_uint_32 width) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Every layout to 8-bit RGBA: palette and low-depth grey expanded, the
  // transparency chunk turned into alpha, 16-bit samples scaled, grey copied
  // into the three colours, opaque alpha added where there is none.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
    state->own_message = "неожиданная раскладка точек";
    png_error(png, "layout");
  }
  // The chunks after the pixels (text, time, the end marker) are not read:
  // a file cut off after its last pixel row still gives the whole picture.
  png_read_image(png, rows);
  return true;
}

std::string failure_text(const PngReadState& state) {
  if (state.own_message) return state.own_message;
  if (state.library_message[0]) return fmt::format("данные повреждены ({})", state.library_message);
  return "данные повреждены";
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

DecodeResult decode_png(std::span<const std::uint8_t> content) {
  PngReadState state;
  state.content = content;
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return std::unexpected(std::string("не хватило памяти для чтения"));

  png_uint_32 width = 0, height = 0;
  if (!read_header(reader.png, reader.info, &state, &width, &height)) {
    return std::unexpected(failure_text(state));
  }
  auto picture = allocate_picture(width, height);
  if (!picture) return picture;
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = picture->rgba.data() + std::size_t(y) * width * 4;
  }
  if (!read_pixels(reader.png, reader.info, &state, rows.data(), width)) {
    return std::unexpected(failure_text(state));
  }
  return picture;
}

}  // namespace tavorin::pictures::formats
