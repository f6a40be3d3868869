// GIF through giflib: the first frame only, drawn on a transparent canvas of
// the logical screen's size (enlarged when the frame reaches beyond it).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "pictures/formats/format_decoders.h"

namespace tavorin::pictures::formats {

namespace {

// Cursor over the whole content, handed to giflib as its user data. Each read is clamped to what
// is left, so position never passes content.size().
struct MemoryReader {
  std::span<const std::uint8_t> content;
  std::size_t position = 0;
};

// giflib's input callback copies up to length bytes and returns how many it copied. At the end of
// the data it returns 0, and a non-positive length copies nothing.
int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
  const std::size_t n = std::min(wanted, reader->content.size() - reader->position);
  std::memcpy(out, reader->content.data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// Turns a giflib error code into the text decode_gif returns. A null from GifErrorString gets a
// fallback text.
std::string library_failure(int code) {
  if (code == D_GIF_ERR_READ_FAILED) return "данные обрываются раньше конца картинки";
  const char* text = GifErrorString(code);
  return fmt::format("данные повреждены ({})", text ? text : "неизвестная ошибка");
}

// Deleter for GifPtr. The status that DGifCloseFile reports is dropped, because closing changes no
// result.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// Reads extension records up to the first frame, keeping the transparent
// colour index of the last graphic control block.
std::expected<int, std::string> skip_to_first_frame(GifFileType* gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return std::unexpected(library_failure(gif->Error));
    if (type == IMAGE_DESC_RECORD_TYPE) return transparent;
    if (type == TERMINATE_RECORD_TYPE) return std::unexpected(std::string("в файле нет ни одного кадра"));
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
      return std::unexpected(library_failure(gif->Error));
    }
    // block[0] is the sub-block's length. A graphic control block needs at least 4 bytes, so
    // shorter ones are ignored and the transparent index stays as it was.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
    }
    // Every remaining sub-block must be read; otherwise the next record type would be read from
    // inside this extension.
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
        return std::unexpected(library_failure(gif->Error));
      }
    }
  }
}

}  // namespace

DecodeResult decode_gif(std::span<const std::uint8_t> content) {
  MemoryReader reader{content};
  int open_error = 0;
  // On failure DGifOpen gives null and leaves its code in open_error, because there is no
  // gif->Error to read yet.
  GifPtr gif(DGifOpen(&reader, read_from_memory, &open_error));
  if (!gif) return std::unexpected(library_failure(open_error));

  auto transparent = skip_to_first_frame(gif.get());
  if (!transparent) return std::unexpected(transparent.error());
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::unexpected(library_failure(gif->Error));

  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0) {
    return std::unexpected(std::string("кадр с недопустимыми размерами"));
  }
  // The frame's local colour table takes precedence over the global one.
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours || !colours->Colors) return std::unexpected(std::string("нет таблицы цветов"));

  const std::uint64_t frame_right = std::uint64_t(frame.Left) + std::uint64_t(frame.Width);
  const std::uint64_t frame_bottom = std::uint64_t(frame.Top) + std::uint64_t(frame.Height);
  // The canvas covers both the logical screen and the frame. For example, a 100 by 50 screen with
  // a frame at Left 90, Width 20 gives a width of 110.
  const std::uint64_t width = std::max<std::uint64_t>(std::max(gif->SWidth, 0), frame_right);
  const std::uint64_t height = std::max<std::uint64_t>(std::max(gif->SHeight, 0), frame_bottom);
  auto picture = allocate_picture(width, height);
  if (!picture) return picture;

  // Interlaced frames deliver their rows in four passes.
  std::vector<int> row_order;
  row_order.reserve(std::size_t(frame.Height));
  // Example for Height 10: the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
  // 9. This is the order in which DGifGetLine hands out the lines.
  if (frame.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) row_order.push_back(y);
    }
  } else {
    for (int y = 0; y < frame.Height; ++y) row_order.push_back(y);
  }

  std::vector<GifPixelType> line(std::size_t(frame.Width));
  for (const int y : row_order) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) {
      return std::unexpected(library_failure(gif->Error));
    }
    // Row y of the frame lands at canvas row Top + y, starting Left pixels in, at four bytes per
    // pixel.
    std::uint8_t* out =
        picture->rgba.data() + ((std::size_t(frame.Top) + y) * width + std::size_t(frame.Left)) * 4;
    for (const GifPixelType index : line) {
      // Transparent pixels are skipped, so they keep the zero-filled buffer's fully transparent
      // black.
      if (index != *transparent) {
        if (index < colours->ColorCount) {
          const GifColorType& colour = colours->Colors[index];
          out[0] = colour.Red, out[1] = colour.Green, out[2] = colour.Blue;
        }
        out[3] = 255;  // an index beyond the table shows as black
      }
      out += 4;
    }
  }
  return picture;
}

}  // namespace tavorin::pictures::formats
