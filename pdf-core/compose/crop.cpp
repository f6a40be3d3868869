#include "compose/crop.h"

#include <algorithm>
#include <cmath>

#include "document/page_access.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

namespace {

inline constexpr const char* kNothingLeftText = "поля обрезки больше самого листа: от страницы ничего не осталось бы";

// Lower corner first, whatever order the engine reported.
ObjectBox normalised(float left, float bottom, float right, float top) {
  return {std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
}

// The CropBox, else the MediaBox.
std::optional<ObjectBox> page_box(const PdfiumApi& api, FPDF_PAGE page) {
  float l = 0, b = 0, r = 0, t = 0;
  if (api.FPDFPage_GetCropBox(page, &l, &b, &r, &t)) return normalised(l, b, r, t);
  if (api.FPDFPage_GetMediaBox(page, &l, &b, &r, &t)) return normalised(l, b, r, t);
  return std::nullopt;
}

// The box around the page's objects that have a width and a height and lie
// at least partly on the page, clipped to the page; the page box when no
// object counts. Objects wholly off the page (hidden ones among them) are
// passed over: cutting down to them would leave a page with nothing visible.
ObjectBox content_box(const PdfiumApi& api, FPDF_PAGE page, const ObjectBox& page_box) {
  const PdfRect page_rect{page_box.min_x, page_box.min_y, page_box.max_x, page_box.max_y};
  std::optional<ObjectBox> content;
  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object) break;
    const auto box = page_object_bounds(api, object);
    if (!box || !(box->width() > 0) || !(box->height() > 0)) continue;
    if (!overlaps_strictly(*box, page_rect)) continue;
    if (!content) {
      content = *box;
    } else {
      content->min_x = std::min(content->min_x, box->min_x);
      content->min_y = std::min(content->min_y, box->min_y);
      content->max_x = std::max(content->max_x, box->max_x);
      content->max_y = std::max(content->max_y, box->max_y);
    }
  }
  if (!content) return page_box;
  return normalised(std::max(content->min_x, page_box.min_x), std::max(content->min_y, page_box.min_y),
                    std::min(content->max_x, page_box.max_x), std::min(content->max_y, page_box.max_y));
}

// The margins by the unrotated edge they trim: lower x, lower y, upper x, upper y.
struct EdgeMargins {
  float lower_x, lower_y, upper_x, upper_y;
};
EdgeMargins edge_margins(const Crop& crop, int quarter_turns) {
  switch (quarter_turns) {
    case 1: return {crop.top, crop.left, crop.bottom, crop.right};
    case 2: return {crop.right, crop.top, crop.left, crop.bottom};
    case 3: return {crop.bottom, crop.right, crop.top, crop.left};
    default: return {crop.left, crop.bottom, crop.right, crop.top};
  }
}

std::expected<void, CoreError> crop_page(const PdfiumLock& lock, LoadedDocument& document, const Crop& crop,
                                         std::uint32_t index, std::uint64_t page_count) {
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, index);
  if (!page) {
    return std::unexpected(
        CoreError::no_such_page(index, static_cast<std::uint32_t>(std::min<std::uint64_t>(page_count, UINT32_MAX))));
  }
  const auto box = page_box(api, page->get());
  if (!box) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading the page box")));
  const ObjectBox working = crop.by_content ? content_box(api, page->get(), *box) : *box;

  const int turns = api.FPDFPage_GetRotation(page->get());
  const EdgeMargins m = edge_margins(crop, turns >= 0 && turns <= 3 ? turns : 0);
  const float w = working.width();
  const float h = working.height();
  const float left = working.min_x + m.lower_x * w;
  const float bottom = working.min_y + m.lower_y * h;
  const float right = working.max_x - m.upper_x * w;
  const float top = working.max_y - m.upper_y * h;
  // Written so that a margin that is not a finite number also leaves nothing.
  if (!(right - left >= 1) || !(top - bottom >= 1) || !std::isfinite(right - left) || !std::isfinite(top - bottom)) {
    return std::unexpected(CoreError::malformed(kNothingLeftText));
  }
  api.FPDFPage_SetCropBox(page->get(), std::min(left, right), std::min(bottom, top), std::max(left, right),
                          std::max(bottom, top));
  return {};
}

}  // namespace

std::expected<void, CoreError> crop_pages(const PdfiumLock& lock, LoadedDocument& document, const Crop& crop,
                                          std::uint64_t page_count) {
  if (!crop.by_content && crop.left <= 0 && crop.right <= 0 && crop.top <= 0 && crop.bottom <= 0) return {};
  for (std::uint64_t i = 0; i < page_count; ++i) {
    if (i < crop.from || i > crop.to) continue;
    if (auto cropped = crop_page(lock, document, crop, static_cast<std::uint32_t>(i), page_count); !cropped) {
      return cropped;
    }
  }
  return {};
}

}  // namespace tavorin::pdf
