#include "compose/crop.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "compose/cover_rewrites.h"
#include "compose/page_overlays.h"
#include "document/page_access.h"
#include "objects/object_bounds.h"

namespace tavorin::pdf {

namespace {

inline constexpr const char* kNothingLeftText =
    "поля обрезки больше самого листа: от страницы ничего не осталось бы";

// The box around the page's objects that have a width and a height and lie
// at least partly on the page, clipped to the page; the page box when no
// object counts. Objects wholly off the page (hidden ones among them) are
// passed over: cutting down to them would leave a page with nothing visible.
// Boxes `drawn_over` the page count as its objects do.
PdfRect content_box(const PdfiumApi& api, FPDF_PAGE page, const PdfRect& page_box,
                    const std::vector<PdfRect>& drawn_over, const std::set<std::uint32_t>& hidden) {
  std::optional<PdfRect> content;
  auto add = [&](const std::optional<PdfRect>& box) {
    if (!box || !(box->width() > 0) || !(box->height() > 0)) return;
    if (!overlaps_strictly(*box, page_box)) return;
    if (!content) {
      content = *box;
    } else {
      content->left = std::min(content->left, box->left);
      content->bottom = std::min(content->bottom, box->bottom);
      content->right = std::max(content->right, box->right);
      content->top = std::max(content->top, box->top);
    }
  };
  for (int i = 0;; ++i) {
    FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object) break;
    if (!hidden.contains(static_cast<std::uint32_t>(i))) add(page_object_bounds(api, object));
  }
  for (const PdfRect& box : drawn_over) add(box);
  if (!content) return page_box;
  return rect_between(std::max(content->left, page_box.left), std::max(content->bottom, page_box.bottom),
                      std::min(content->right, page_box.right), std::min(content->top, page_box.top));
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
                                         std::uint32_t index, std::uint64_t page_count,
                                         const PageOverlays* drawn_over, const CoverRewrites* covers) {
  const PdfiumApi& api = document.api();
  auto page = open_page(lock, document, index);
  if (!page) {
    return std::unexpected(missing_page_error(
        page.error(), index, static_cast<std::uint32_t>(std::min<std::uint64_t>(page_count, UINT32_MAX))));
  }
  // The visible area, boxes inherited from the page tree included: the
  // page's own boxes alone miss them.
  const auto box = visible_page_box(api, page->get());
  if (!box) return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("reading the page box")));
  const PdfRect working =
      crop.by_content ? content_box(api, page->get(), *box,
                                    drawn_over ? drawn_over->boxes(index) : std::vector<PdfRect>{},
                                    covers ? covers->hidden_objects(index) : std::set<std::uint32_t>{})
                      : *box;

  const int turns = api.FPDFPage_GetRotation(page->get());
  const EdgeMargins m = edge_margins(crop, turns >= 0 && turns <= 3 ? turns : 0);
  const float w = working.width();
  const float h = working.height();
  const float left = working.left + m.lower_x * w;
  const float bottom = working.bottom + m.lower_y * h;
  const float right = working.right - m.upper_x * w;
  const float top = working.top - m.upper_y * h;
  // Written so that a margin that is not a finite number also leaves nothing.
  if (!(right - left >= 1) || !(top - bottom >= 1) || !std::isfinite(right - left) ||
      !std::isfinite(top - bottom)) {
    return std::unexpected(CoreError::unsupported(kNothingLeftText));
  }
  api.FPDFPage_SetCropBox(page->get(), std::min(left, right), std::min(bottom, top), std::max(left, right),
                          std::max(bottom, top));
  return {};
}

}  // namespace

std::expected<void, CoreError> crop_pages(const PdfiumLock& lock, LoadedDocument& document, const Crop& crop,
                                          std::uint64_t page_count, const PageOverlays* drawn_over,
                                          const CoverRewrites* covers) {
  if (!crop.by_content && crop.left <= 0 && crop.right <= 0 && crop.top <= 0 && crop.bottom <= 0) return {};
  for (std::uint64_t i = 0; i < page_count; ++i) {
    if (i < crop.from || i > crop.to) continue;
    if (auto cropped =
            crop_page(lock, document, crop, static_cast<std::uint32_t>(i), page_count, drawn_over, covers);
        !cropped) {
      return cropped;
    }
  }
  return {};
}

}  // namespace tavorin::pdf
