/*
 * Builds an engine image object from decoded RGBA pixels: makes the object, checks both sides fit
 * the engine's int sizes, makes a BGRA bitmap, copies the pixels across, attaches the bitmap and
 * scales the object. Each failure returns early, and the owning handles destroy whatever was made.
 */
#include "live_edits/image_object.h"

#include <cstring>
#include <limits>

namespace tavorin::pdf {

std::expected<PageObjectPtr, EngineFailure> image_object_from_pixels(const PdfiumLock&,
                                                                     const LoadedDocument& document,
                                                                     const pictures::DecodedPicture& picture,
                                                                     float width_pt, float height_pt) {
  const PdfiumApi& api = document.api();
  PageObjectPtr object(api.FPDFPageObj_NewImageObj(document.handle()), PageObjectDestroyer{&api});
  if (!object) return std::unexpected(EngineFailure::unknown("creating an image object"));

  // The engine takes sides as int, so larger sides would wrap when cast below.
  constexpr std::uint32_t kLargestSide = std::numeric_limits<std::int32_t>::max();
  if (picture.width > kLargestSide || picture.height > kLargestSide) {
    return std::unexpected(EngineFailure::unknown("image size out of range"));
  }
  BitmapPtr bitmap = adopt_bitmap(
      api, api.FPDFBitmap_CreateEx(static_cast<int>(picture.width), static_cast<int>(picture.height),
                                   engine_const::kBitmapBGRA, nullptr, 0));
  if (!bitmap) return std::unexpected(EngineFailure::unknown("creating an image bitmap"));

  // Red and blue change places; a trailing part of a pixel is dropped.
  const std::size_t whole = picture.rgba.size() / 4 * 4;
  // The flat copy needs the pixel bytes to fill the buffer exactly, stride times rows; for
  // example, a 3 x 2 picture with 12-byte rows must bring 24 bytes.
  const std::size_t expected = std::size_t(api.FPDFBitmap_GetStride(bitmap.get())) *
                               std::size_t(api.FPDFBitmap_GetHeight(bitmap.get()));
  auto* out = static_cast<std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  if (whole != expected || (whole > 0 && !out)) {
    return std::unexpected(EngineFailure::unknown("image pixels do not fill the bitmap"));
  }
  const std::uint8_t* in = picture.rgba.data();
  for (std::size_t i = 0; i < whole; i += 4) {
    out[i] = in[i + 2];
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i];
    out[i + 3] = in[i + 3];
  }
  if (!api.FPDFImageObj_SetBitmap(nullptr, 0, object.get(), bitmap.get())) {
    return std::unexpected(EngineFailure::unknown("attaching the image bitmap"));
  }
  bitmap.reset();
  // An image fills the unit square, so scaling by 200 and 100 covers (0, 0) to (200, 100).
  api.FPDFPageObj_Transform(object.get(), width_pt, 0, 0, height_pt, 0, 0);
  return object;
}

}  // namespace tavorin::pdf
