/*
 * Checks a picture and its placement, builds an image object from the pixels, appends it to the
 * page, positions it and records it in the page's edit log. Checks that leave the document
 * untouched run first. mark_edited runs before the remaining work, so any later failure leaves the
 * document marked edited. The answer is the object's index as the page's last object.
 */
#include "live_edits/place_image.h"

#include "live_edits/logged_edits.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "document/page_access.h"
#include "document/page_geometry.h"
#include "live_edits/image_object.h"
#include "objects/object_errors.h"
#include "objects/placement.h"
#include "plan/plan_values_check.h"

namespace tavorin::pdf {

std::expected<std::uint32_t, CoreError> add_image_to_page(OwnedDocument& document, std::uint32_t page_index,
                                                          ImageInput image, float x, float y, float width_pt,
                                                          float height_pt) {
  // The lock is held for the whole call, including note_new_object, which needs it.
  PdfiumLock lock;
  // An infinite size is no more usable than a zero one.
  if (!(width_pt > 0) || !(height_pt > 0) || !std::isfinite(width_pt) || !std::isfinite(height_pt)) {
    return std::unexpected(CoreError::unsupported("размер картинки должен быть больше нуля"));
  }
  if (width_pt > kMaxNewObjectSizePt || height_pt > kMaxNewObjectSizePt) {
    return std::unexpected(CoreError::unsupported("размер картинки слишком велик"));
  }
  // Checked before the object is made: placing it would fail only once it is on the page.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(bad_position_error());
  if (auto ok = check_live_points(x, "x"); !ok) return std::unexpected(ok.error());
  if (auto ok = check_live_points(y, "y"); !ok) return std::unexpected(ok.error());
  // Zero sides are refused before the byte count, which would otherwise be 0 = 0.
  if (image.width == 0 || image.height == 0) return std::unexpected(CoreError::malformed("пустая картинка"));
  // The byte count as an unsigned 64-bit product, wrapping like the page's.
  const std::uint64_t expected = std::uint64_t(image.width) * 4 * std::uint64_t(image.height);
  // A 16 × 8 picture needs 16 * 4 * 8 = 512 bytes.
  if (image.rgba.size() != expected) {
    return std::unexpected(
        CoreError::malformed(fmt::format("картинка обещает {}×{} точек, а данных на {} байт вместо {}",
                                         image.width, image.height, image.rgba.size(), expected)));
  }
  document.mark_edited();
  // The 128-bit product cannot overflow, since it is below 2^66. It differs from the 64-bit one
  // only when that one wrapped: for example, 2^31 × 2^31 gives 2^64, which wraps to 0 in 64 bits.
  const unsigned __int128 exact = static_cast<unsigned __int128>(image.width) * 4 * image.height;
  if (exact != expected) return std::unexpected(CoreError::malformed("повреждённая картинка"));

  LoadedDocument& loaded = document.loaded_mut();
  const PdfiumApi& api = loaded.api();
  pictures::DecodedPicture picture{image.width, image.height, std::move(image.rgba)};
  auto object = image_object_from_pixels(lock, loaded, picture, width_pt, height_pt);
  if (!object) return std::unexpected(error_from_pdfium_text(object.error()));

  auto page = open_page_to_edit(lock, loaded, page_index);
  if (!page) {
    // A negative page count is reported as 0.
    const int count = api.FPDF_GetPageCount(loaded.handle());
    return std::unexpected(
        missing_page_error(page.error(), page_index, static_cast<std::uint32_t>(std::max(count, 0))));
  }
  // The page geometry is read before insertion and passed to the placement.
  const PageFrame frame = page_geometry(api, page->get());
  // release hands the object to the page through InsertObject.
  api.FPDFPage_InsertObject(page->get(), object->release());

  const int count = api.FPDFPage_CountObjects(page->get());
  // The inserted object is taken to be the last one.
  const int index = count > 0 ? count - 1 : 0;
  FPDF_PAGEOBJECT inserted = api.FPDFPage_GetObject(page->get(), index);
  if (!inserted) {
    return std::unexpected(error_from_pdfium_text(EngineFailure::unknown("finding the inserted image")));
  }
  // x and y are placed against the frame read above.
  if (auto placed = place_new_object(api, nullptr, frame, inserted, x, y); !placed) {
    return std::unexpected(placed.error());
  }
  // The pixels move into a shared read-only buffer, which the logged object keeps for the save to
  // write.
  AddedObject added{.kind = AddedObject::Kind::Picture,
                    .width = picture.width,
                    .height = picture.height,
                    .rgba = std::make_shared<const std::vector<std::uint8_t>>(std::move(picture.rgba))};
  // note_new_object may regenerate the page content instead of logging the object.
  if (auto noted = note_new_object(lock, loaded, page_index, page->get(), std::move(added)); !noted) {
    return std::unexpected(noted.error());
  }
  return static_cast<std::uint32_t>(index);
}

}  // namespace tavorin::pdf
