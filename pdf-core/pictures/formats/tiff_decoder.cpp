// TIFF through libtiff: the first page, read with libtiff's RGBA reader,
// which understands every photometric layout and sample size it supports.
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "pictures/formats/format_decoders.h"

namespace tavorin::pictures::formats {

namespace {

// TIFFReadRGBAImageOriented fills 32-bit words directly in the picture's byte buffer, so the byte
// order in memory decides the channel order.
static_assert(std::endian::native == std::endian::little,
              "libtiff's packed ABGR pixels are read as R, G, B, A bytes");

// The content as libtiff sees it: a read-only file. message holds libtiff's latest error, and each
// new error replaces the one before.
struct MemoryFile {
  std::span<const std::uint8_t> content;
  std::uint64_t position = 0;
  char message[512] = {};
};

// Copies at most what is left from position. A read at or past the end, or with a non-positive
// length, returns 0.
tmsize_t read_proc(thandle_t handle, void* out, tmsize_t length) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (length <= 0 || file->position >= file->content.size()) return 0;
  const std::uint64_t n =
      std::min<std::uint64_t>(std::uint64_t(length), file->content.size() - file->position);
  std::memcpy(out, file->content.data() + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}

// The file is opened only for reading, so a write reports that nothing was written.
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }

// SEEK_SET keeps base at 0. position may be set beyond the end, and read_proc then returns 0.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->content.size();
  file->position = base + offset;
  return file->position;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->content.size(); }

// Offers the content as an already mapped file, so libtiff can read it in place.
int map_proc(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<MemoryFile*>(handle);
  *base = const_cast<std::uint8_t*>(file->content.data());
  *size = file->content.size();
  return 1;
}

void unmap_proc(thandle_t, void*, toff_t) {}

// Formats libtiff's message into MemoryFile::message, with the module as a prefix when one is
// given: module X and text T give "X: T". Overlong text is cut to fit the buffers.
int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* file = static_cast<MemoryFile*>(user_data);
  char text[400];
  std::vsnprintf(text, sizeof text, format, args);
  std::snprintf(file->message, sizeof file->message, "%s%s%s", module ? module : "", module ? ": " : "",
                text);
  return 1;  // handled: nothing reaches standard error
}

// Warnings are dropped, so they neither fail the decode nor get printed.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

std::string failure_text(const MemoryFile& file) {
  if (!file.message[0]) return "данные повреждены";
  return fmt::format("данные повреждены ({})", file.message);
}

// libtiff hands out premultiplied colours; the picture keeps them straight.
void unpremultiply(std::vector<std::uint8_t>& rgba) {
  // Example: alpha 128 with a stored red of 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 would
  // divide by zero and alpha 255 changes nothing, so both are skipped.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      rgba[i + c] = static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
  }
}

}  // namespace

DecodeResult decode_tiff(std::span<const std::uint8_t> content) {
  MemoryFile file{content};
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return std::unexpected(std::string("не хватило памяти"));
  // The library's own buffers (a strip or tile) keep to the pixel budget.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kDecodedPixelLimit));
  // The handlers go on the options before opening, because the open itself reads the header and
  // can fail with a message.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &file);
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("picture", "r", &file, read_proc, write_proc,
                                                           seek_proc, close_proc, size_proc, map_proc,
                                                           unmap_proc, options.get()));
  if (!tiff) return std::unexpected(failure_text(file));

  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
    return std::unexpected(std::string("нет размеров картинки"));
  }
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tiff.get(), reason)) {
    return std::unexpected(fmt::format("неподдерживаемая раскладка точек ({})", reason));
  }
  auto picture = allocate_picture(width, height);
  if (!picture) return picture;
  // An empty picture needs no reading, so its empty buffer is returned as it is.
  if (width == 0 || height == 0) return picture;
  auto* raster = reinterpret_cast<std::uint32_t*>(picture->rgba.data());
  // ORIENTATION_TOPLEFT puts row 0 at the top, whatever orientation the file states. The last
  // argument stops at the first error, which then fails the decode.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1)) {
    return std::unexpected(failure_text(file));
  }
  unpremultiply(picture->rgba);
  return picture;
}

}  // namespace tavorin::pictures::formats
