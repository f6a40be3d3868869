#include "document/page_access.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace tavorin::pdf {

namespace {

// A page of a session (loaded into it when `into_session`), a kept page, or
// one loaded for the handle alone.
std::expected<PagePtr, CoreError> lend_or_load(const LoadedDocument& document, std::uint32_t index,
                                               bool into_session) {
  const PdfiumApi& api = document.api();
  const int count = api.FPDF_GetPageCount(document.handle());
  if (count <= 0 || index >= static_cast<std::uint32_t>(count)) {
    return std::unexpected(CoreError::no_such_page(index, count > 0 ? static_cast<std::uint32_t>(count) : 0));
  }
  FPDF_PAGE lent = into_session ? document.session_page(index) : document.open_session_page(index);
  if (lent) return PagePtr(lent, PageCloser{&api, false});
  if (FPDF_PAGE kept = document.kept_page(index)) return PagePtr(kept, PageCloser{&api, false});
  FPDF_PAGE page = api.FPDF_LoadPage(document.handle(), static_cast<int>(index));
  if (!page) return std::unexpected(unreadable_page_error(index));
  document.note_rotation(index, page);
  return PagePtr(page, PageCloser{&api});
}

}  // namespace

std::expected<PagePtr, CoreError> open_page(const PdfiumLock&, const LoadedDocument& document,
                                            std::uint32_t index) {
  return lend_or_load(document, index, true);
}

std::expected<PagePtr, CoreError> open_page_to_read(const PdfiumLock&, const LoadedDocument& document,
                                                    std::uint32_t index) {
  return lend_or_load(document, index, false);
}

std::expected<PagePtr, CoreError> open_page_to_edit(const PdfiumLock& lock, LoadedDocument& document,
                                                    std::uint32_t index) {
  document.keep_page_loaded(index);
  return open_page(lock, document, index);
}

std::uint32_t page_count(const PdfiumLock&, const LoadedDocument& document) {
  const int count = document.api().FPDF_GetPageCount(document.handle());
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

CoreError no_such_page_error(const PdfiumLock& lock, const LoadedDocument& document, std::uint32_t index) {
  return CoreError::no_such_page(index, page_count(lock, document));
}

CoreError unreadable_page_error(std::uint32_t index) {
  return CoreError::malformed(
      fmt::format("страница {} повреждена, её не удаётся прочитать", static_cast<std::uint64_t>(index) + 1));
}

CoreError missing_page_error(const CoreError& open_failure, std::uint32_t index, std::uint32_t count) {
  if (open_failure == unreadable_page_error(index)) return open_failure;
  return CoreError::no_such_page(index, count);
}

std::expected<PagePtr, CoreError> open_page_or_no_such_page(const PdfiumLock& lock,
                                                            const LoadedDocument& document,
                                                            std::uint32_t index) {
  auto page = open_page(lock, document, index);
  if (!page) return std::unexpected(missing_page_error(page.error(), index, page_count(lock, document)));
  return page;
}

namespace {

struct BoxCorner {
  float x;
  float y;
};

std::optional<BoxCorner> lower_left(bool ok, float left, float bottom, float right, float top) {
  if (!ok) return std::nullopt;
  // fmin ignores a NaN operand in favour of the other one.
  return BoxCorner{std::fmin(left, right), std::fmin(bottom, top)};
}

// The larger of two values, a NaN giving way to the other.
float larger(float a, float b) { return std::fmax(a, b); }

// The page's own boxes alone (the engine's box getters never look at the
// page tree): the larger lower-left corner of the two.
PageOrigin own_boxes_origin(const PdfiumApi& api, FPDF_PAGE page) {
  // The box is read before its corners are taken: argument order is unspecified.
  float l = 0, b = 0, r = 0, t = 0;
  const bool has_media = api.FPDFPage_GetMediaBox(page, &l, &b, &r, &t) != 0;
  const auto media = lower_left(has_media, l, b, r, t);
  const bool has_crop = api.FPDFPage_GetCropBox(page, &l, &b, &r, &t) != 0;
  const auto crop = lower_left(has_crop, l, b, r, t);
  if (media && crop) return {larger(media->x, crop->x), larger(media->y, crop->y)};
  if (media) return {media->x, media->y};
  if (crop) return {crop->x, crop->y};
  return {};
}

}  // namespace

std::optional<PdfRect> visible_page_box(const PdfiumApi& api, FPDF_PAGE page) {
  // The engine's page box follows /Parent for the MediaBox and the CropBox
  // and cuts the one down to the other, as it renders and sizes the page.
  FS_RECTF box{};
  if (!api.FPDF_GetPageBoundingBox(page, &box)) return std::nullopt;
  return rect_between(box.left, box.bottom, box.right, box.top);
}

PageOrigin page_origin(const PdfiumApi& api, FPDF_PAGE page) {
  if (const auto box = visible_page_box(api, page)) return {box->left, box->bottom};
  return own_boxes_origin(api, page);
}

}  // namespace tavorin::pdf
