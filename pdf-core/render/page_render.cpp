/*
 * Renders one page into a caller-supplied pixel buffer under the PDFium lock. render_page_into
 * checks the index and the source, opens the page, plans the bitmap with plan_render, asks the
 * PixelBufferSource for memory and wraps it in an engine bitmap. draw_page clears and whitens that
 * bitmap, then draws the page either without the form layer or with draw_page_by and the form
 * layer on top. render_page_bitmap supplies a vector as the buffer.
 */
#include "render/page_render.h"

#include <algorithm>
#include <new>

#include <fmt/format.h>

#include "document/page_access.h"
#include "engine/handles.h"
#include "render/own_appearances.h"

namespace tavorin::pdf {

namespace {

// Annotations are drawn with the page, and the reversed byte order makes the engine write red,
// green, blue, alpha instead of its blue-first order.
constexpr int kRenderFlags = engine_const::kRenderAnnot | engine_const::kRenderReverseByteOrder;
constexpr FPDF_DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr FPDF_DWORD kTransparent = 0x00000000;

// Answers false when the page was not drawn by `deadline`.
bool draw_page(const LoadedDocument& document, std::uint32_t index, FPDF_PAGE page, FPDF_BITMAP bitmap,
               const RenderGeometry& g, DrawDeadline deadline) {
  const PdfiumApi& api = document.api();
  // When the region reaches past the page image, the whole bitmap is first set to transparent
  // black, so no old buffer bytes show outside the image.
  if (!g.image_covers_bitmap()) {
    api.FPDFBitmap_FillRect(bitmap, 0, 0, static_cast<int>(g.bitmap_width), static_cast<int>(g.bitmap_height),
                            kTransparent);
  }
  // An image wholly outside the bitmap leaves it all transparent, and that counts as drawn.
  if (!g.image_meets_bitmap()) return true;

  // The white ground, clipped to the bitmap here so no engine coordinate
  // leaves 32 bits.
  const std::int64_t left = std::max<std::int64_t>(g.image_x, 0);
  const std::int64_t top = std::max<std::int64_t>(g.image_y, 0);
  // Example: image_x 100, image_width 612 and bitmap_width 300 give left 100 and right 300, a
  // white strip 200 pixels wide.
  const std::int64_t right = std::min<std::int64_t>(g.image_x + g.image_width, g.bitmap_width);
  const std::int64_t bottom = std::min<std::int64_t>(g.image_y + g.image_height, g.bitmap_height);
  api.FPDFBitmap_FillRect(bitmap, static_cast<int>(left), static_cast<int>(top),
                          static_cast<int>(right - left), static_cast<int>(bottom - top), kOpaqueWhite);

  // The image meets the bitmap, so its corner lies within (-size, bitmap side)
  // and corner plus size within 32 bits (see kMaxFullHeight).
  const auto x = static_cast<int>(g.image_x), y = static_cast<int>(g.image_y);
  const auto w = static_cast<int>(g.image_width), h = static_cast<int>(g.image_height);
  const PagePlacement at{x, y, w, h};
  bool stopped = false;
  if (draw_without_form_layer(document, index, page, bitmap, at, kRenderFlags, deadline, &stopped))
    return !stopped;
  // Past the deadline the form layer is skipped, and the caller reports the time limit.
  if (!draw_page_by(api, bitmap, page, at, kRenderFlags, deadline)) return false;
  // Form fields go on top of the page content; a document without a form gets no handle and skips
  // this step.
  if (FPDF_FORMHANDLE form = document.form()) {
    api.FPDF_FFLDraw(form, bitmap, page, x, y, w, h, 0, kRenderFlags);
  }
  return true;
}

}  // namespace

std::expected<BitmapSize, CoreError> render_page_into(const OwnedDocument& owned, std::uint32_t page_index,
                                                      const SizeRequest& request,
                                                      const PixelBufferSource& pixels,
                                                      std::optional<std::chrono::milliseconds> time_limit) {
  PdfiumLock lock;
  // Counted from when the engine is ours: waiting for it is not drawing.
  const DrawDeadline deadline =
      time_limit ? DrawDeadline(DrawClock::now() + *time_limit) : DrawDeadline(std::nullopt);
  const LoadedDocument& document = owned.loaded();
  const PdfiumApi& api = document.api();
  const std::uint32_t count = page_count(lock, document);
  // Example: with 3 pages, index 3 fails with no_such_page(3, 3) before any page is opened.
  if (page_index >= count) return std::unexpected(CoreError::no_such_page(page_index, count));
  if (document.source_rewritten()) return std::unexpected(source_rewritten_error(document.label()));
  auto page = open_page(lock, document, page_index);
  if (!page) return std::unexpected(page.error());

  const auto geometry =
      plan_render(api.FPDF_GetPageWidthF(page->get()), api.FPDF_GetPageHeightF(page->get()), request);
  if (!geometry) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("page size")));
  const std::uint32_t width = geometry->bitmap_width;
  const std::uint32_t height = geometry->bitmap_height;

  std::uint8_t* buffer = pixels(width, height);
  if (!buffer) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("allocating pixels")));
  // The bitmap writes straight into the caller's memory, with rows width times 4 bytes apart.
  BitmapPtr bitmap = adopt_bitmap(
      api, api.FPDFBitmap_CreateEx(static_cast<int>(width), static_cast<int>(height),
                                   engine_const::kBitmapBGRA, buffer, static_cast<int>(width * 4)));
  if (!bitmap) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("creating a bitmap")));
  if (!draw_page(document, page_index, page->get(), bitmap.get(), *geometry, deadline)) {
    // draw_page fails only past a deadline, and a deadline exists only with a time limit, so
    // time_limit is set here; the seconds are truncated, so 50 ms reads as 0 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*time_limit).count();
    return std::unexpected(
        CoreError::pdfium(fmt::format("страница {} рисуется дольше {} с", page_index + 1, seconds)));
  }
  return BitmapSize{width, height};
}

std::expected<RenderedBitmap, CoreError> render_page_bitmap(
    const OwnedDocument& document, std::uint32_t page_index, const SizeRequest& request,
    std::optional<std::chrono::milliseconds> time_limit) {
  RenderedBitmap result;
  auto size = render_page_into(
      document, page_index, request,
      [&](std::uint32_t width, std::uint32_t height) -> std::uint8_t* {
        try {
          // In size_t the product does not wrap at 32 bits; a failed allocation answers null,
          // which render_page_into turns into an error.
          result.pixels.resize(std::size_t{width} * height * 4);
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
        return result.pixels.data();
      },
      time_limit);
  if (!size) return std::unexpected(size.error());
  result.width = size->width;
  result.height = size->height;
  return result;
}

}  // namespace tavorin::pdf
