// WebP through libwebp: the container is read with the demuxer, and the
// first frame is decoded straight into its place on a transparent canvas.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "pictures/formats/format_decoders.h"

namespace tavorin::pictures::formats {

namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// Releases the frame iterator on every return after WebPDemuxGetFrame has succeeded.
struct IteratorRelease {
  WebPIterator* iterator;
  ~IteratorRelease() { WebPDemuxReleaseIterator(iterator); }
};

// Maps a libwebp status to failure text. Any status not listed counts as corrupted data.
std::string from_status(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: return "данные обрываются раньше конца картинки";
    case VP8_STATUS_OUT_OF_MEMORY: return "не хватило памяти";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "неподдерживаемая разновидность формата";
    default: return "данные повреждены";
  }
}

}  // namespace

DecodeResult decode_webp(std::span<const std::uint8_t> content) {
  const WebPData data{content.data(), content.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
  // WebPDemuxPartial accepts incomplete data. A parse error therefore means corruption, and any
  // other state short of WEBP_DEMUX_DONE means the data ends early.
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR) {
    return std::unexpected(std::string("данные повреждены"));
  }
  if (state != WEBP_DEMUX_DONE) {
    return std::unexpected(std::string("данные обрываются раньше конца картинки"));
  }
  const std::uint32_t canvas_width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t canvas_height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);

  WebPIterator frame{};
  // Frame numbers start at 1, so this asks for the first frame.
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) {
    return std::unexpected(std::string("в файле нет ни одного кадра"));
  }
  IteratorRelease release{&frame};
  WebPBitstreamFeatures features{};
  if (const VP8StatusCode status = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features);
      status != VP8_STATUS_OK) {
    return std::unexpected(from_status(status));
  }
  // The frame must lie within the canvas, and the sums are taken in 64 bits. Example: a canvas
  // width of 100 with x_offset 90 and width 20 reaches 110, so it is rejected.
  if (frame.x_offset < 0 || frame.y_offset < 0 || features.width <= 0 || features.height <= 0 ||
      std::uint64_t(frame.x_offset) + std::uint64_t(features.width) > canvas_width ||
      std::uint64_t(frame.y_offset) + std::uint64_t(features.height) > canvas_height) {
    return std::unexpected(std::string("кадр выходит за пределы картинки"));
  }

  auto picture = allocate_picture(canvas_width, canvas_height);
  if (!picture) return picture;
  const std::size_t stride = std::size_t(canvas_width) * 4;
  // The decoder writes from the frame's top-left corner using the canvas stride, so pixels outside
  // the frame keep the transparent zero fill.
  const std::size_t offset = std::size_t(frame.y_offset) * stride + std::size_t(frame.x_offset) * 4;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::unexpected(std::string("несовместимая версия libwebp"));
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture->rgba.data() + offset;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  // size counts every byte from the frame's corner to the end of the canvas.
  config.output.u.RGBA.size = picture->rgba.size() - offset;
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  // Releases only what the decoder itself allocated for the output; the picture's buffer was
  // marked as external.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::unexpected(from_status(status));
  return picture;
}

}  // namespace tavorin::pictures::formats
