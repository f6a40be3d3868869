// Rendering a page, or a piece of a page image, to RGBA pixels.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "document/owned_document.h"
#include "errors/core_error.h"
#include "render/render_geometry.h"

namespace tavorin::pdf {

// Where the pixels go: called once, with the PDFium lock held, with the
// final picture size; answers a writable buffer of width x height x 4 bytes
// that stays valid until the render returns, or null when none can be had.
using PixelBufferSource = std::function<std::uint8_t*(std::uint32_t width, std::uint32_t height)>;

struct BitmapSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// How long the page's pictures may take to draw: past it the engine is let
// go for the other commands, and the page says the page was not drawn.
inline constexpr std::chrono::milliseconds kPictureTimeLimit{10'000};

// Renders page `page_index` as `request` asks (geometry in render_geometry.h)
// straight into the buffer `pixels` hands out: 4 bytes a pixel in the order
// red, green, blue, alpha, rows top to bottom, width x 4 bytes a row. The
// page image is opaque white under the page, its annotations and its form
// fields; region pixels outside the page image are transparent black. No
// pixel keeps what the buffer held before.
// Fails with NoSuchPage for an index at or past the page count, with the
// engine's error when the page cannot be opened, and with Pdfium when the
// page has no usable size or the picture cannot be allocated, and with
// Pdfium "страница 3 рисуется дольше 10 с" (the page counted from 1) when
// the page is not drawn within `time_limit` (none: however long it takes).
// Does not change the document. Takes the PDFium lock itself.
std::expected<BitmapSize, CoreError> render_page_into(
    const OwnedDocument& document, std::uint32_t page_index, const SizeRequest& request,
    const PixelBufferSource& pixels, std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

struct RenderedBitmap {
  std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// `render_page_into` with a buffer of its own.
std::expected<RenderedBitmap, CoreError> render_page_bitmap(
    const OwnedDocument& document, std::uint32_t page_index, const SizeRequest& request,
    std::optional<std::chrono::milliseconds> time_limit = std::nullopt);

}  // namespace tavorin::pdf
